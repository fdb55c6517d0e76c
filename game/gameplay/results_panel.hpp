// The results panel: this run beside the stored bests, a new-record mark, again and sure.
#pragma once

#include <string>

#include "engine/anim/animation.hpp"
#include "engine/canvas/canvas_item.hpp"
#include "engine/core/signal.hpp"

namespace lf {
class Button;
class Label;
class Panel;
}  // namespace lf

namespace lanefall {

class ResultsPanel : public lf::CanvasLayer {
  public:
    explicit ResultsPanel(std::string title);

    lf::Label* change_his_score = nullptr;        // stored best score
    lf::Label* change_hit = nullptr;              // stored best combo
    lf::Label* now_change_score = nullptr;        // this run's score
    lf::Label* change_hit_now = nullptr;          // this run's best combo
    lf::AnimationPlayer* anima_player = nullptr;  // "new_animation", "new_animation_2"
    lf::Button* again_button = nullptr;
    lf::Button* sure_button = nullptr;

    lf::Signal<ResultsPanel> again{this};
    lf::Signal<ResultsPanel> sure{this};

    // Fills the four labels and brings the panel into view, marking a new record when this run
    // beat either stored best.
    void animation(const std::string& his_score, const std::string& his_hit,
                   const std::string& now_score, const std::string& now_hit);

    bool shown() const { return shown_; }
    // Keeps the panel centred in a visible area other than the base one.
    void center_in(lf::Vec2 visible);

  private:
    lf::Panel* panel_ = nullptr;
    lf::Label* badge_ = nullptr;
    bool shown_ = false;
};

}  // namespace lanefall
