#include "game/gameplay/autoplay.hpp"

#include "game/gameplay/basic_scene.hpp"
#include "game/gameplay/play_geometry.hpp"

namespace lanefall {

void Autoplay::fixed_update(double /*step*/) {
    auto* scene = dynamic_cast<basic_scene*>(parent());
    if (!scene) return;
    // After the notes moved this step; the press lands before the overlap pass could miss it.
    // Notes hang from their spawn point, so their y is the distance fallen.
    auto due = [](const std::vector<lf::Handle<Note>>& notes) {
        return !notes.empty() && (!notes.front() || notes.front()->position().y >= geometry::kHitDistance);
    };
    while (due(scene->left_hited)) scene->left_hited_press();
    while (due(scene->right_hited)) scene->right_hited_press();
}

}  // namespace lanefall
