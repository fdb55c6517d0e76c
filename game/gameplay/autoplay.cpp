#include "game/gameplay/autoplay.hpp"

#include "game/gameplay/basic_scene.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/results_panel.hpp"

namespace lanefall {

void Autoplay::fixed_update(double /*step*/) {
    auto* scene = dynamic_cast<basic_scene*>(parent());
    if (!scene) return;
    // Runs after the notes moved in this step and before the overlap pass could judge them.
    // Notes hang from their spawn point, so their y is the distance fallen.
    auto due = [](const std::vector<lf::Handle<Note>>& notes) {
        return !notes.empty() &&
               (!notes.front() || notes.front()->position().y >= geometry::kHitDistance);
    };
    while (due(scene->left_hited)) scene->left_hited_press();
    while (due(scene->right_hited)) scene->right_hited_press();
}

void Autoplay::update(double dt) {
    auto* scene = dynamic_cast<basic_scene*>(parent());
    if (!scene || !scene->anima_end || !scene->anima_end->shown() || confirmed_) return;
    results_time_ += dt;
    if (results_time_ >= kConfirmDelay) {
        confirmed_ = true;
        scene->anima_end->confirm();
    }
}

}  // namespace lanefall
