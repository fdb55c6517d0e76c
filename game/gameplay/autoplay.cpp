#include "game/gameplay/autoplay.hpp"

#include "game/gameplay/basic_scene.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/results_panel.hpp"
#include "game/gameplay/song_clock.hpp"

namespace lanefall {

void Autoplay::fixed_update(double /*step*/) {
    auto* scene = dynamic_cast<basic_scene*>(parent());
    if (!scene) return;
    // Runs after the notes moved in this step and before the overlap pass could judge them.
    // With the song clock the bot presses just early enough for the hit sound to be planned on
    // its beat's very sample; without it, when the note reaches its line (notes hang from their
    // spawn point, so their y is the distance fallen).
    const SongClock* clock = scene->find_as<SongClock>("song_clock");
    const double lead = clock ? clock->plan_lead() : 0.0;
    auto due = [&](const std::vector<lf::Handle<Note>>& notes) {
        if (notes.empty()) return false;
        Note* n = notes.front().get();
        if (!n) return true;
        if (clock && n->chart_time >= 0 &&
            n->chart_time + clock->note_offset() - clock->motion_time() <= lead) {
            n->sound_at = n->chart_time;
            return true;
        }
        return n->position().y >= geometry::kHitDistance;
    };
    // The bot presses at the notes' own time, the clock the zones show them on.
    auto press = [&](std::vector<lf::Handle<Note>>& notes, Lane lane) {
        while (due(notes)) {
            const std::size_t before = notes.size();
            if (clock)
                scene->judge({lane, clock->motion_time()});
            else if (lane == Lane::left)
                scene->left_hited_press();
            else
                scene->right_hited_press();
            if (notes.size() == before) return;  // reached nothing: never press forever
        }
    };
    press(scene->left_hited, Lane::left);
    press(scene->right_hited, Lane::right);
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
