// The results panel: this run beside the stored bests, a new-record mark, again and sure.
#pragma once

#include <string>

#include "engine/anim/animation.hpp"
#include "engine/canvas/canvas_item.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/signal.hpp"
#include "game/gameplay/run_log.hpp"

namespace lf {
class Button;
class ColorRect;
class Label;
class Panel;
}  // namespace lf

namespace lanefall {

class ResultsPanel : public lf::CanvasLayer {
  public:
    explicit ResultsPanel(std::string title);

    lf::Handle<lf::Label> change_his_score;        // stored best score
    lf::Handle<lf::Label> change_hit;              // stored best combo
    lf::Handle<lf::Label> now_change_score;        // this run's score
    lf::Handle<lf::Label> change_hit_now;          // this run's best combo
    lf::Handle<lf::AnimationPlayer> anima_player;  // "new_animation", "new_animation_2"
    lf::Handle<lf::Button> again_button;
    lf::Handle<lf::Button> sure_button;
    lf::Handle<lf::Button> watch_button;  // plays this run back; shown once there is a replay

    lf::Signal<ResultsPanel> again{this};
    lf::Signal<ResultsPanel> sure{this};
    lf::Signal<ResultsPanel> watch{this};

    // A run that cannot be a best (another rate, a replay) says so where a new record would
    // show, and never shows one.
    void set_mark(const std::string& text);
    // Offers the replay button.
    void offer_replay();

    // Fills the four labels and brings the panel into view, marking a new record when this run
    // beat either stored best.
    void animation(const std::string& his_score, const std::string& his_hit,
                   const std::string& now_score, const std::string& now_hit);

    // Whether this run's figures will be stored (set before animation()). When they will not (the
    // data folder belongs to another running copy), a better run is marked "记录不会保存"
    // instead of claiming a new record.
    void set_records_saved(bool saved) { records_saved_ = saved; }
    // The mark shown over the figures: "新纪录!", "记录不会保存", or empty when none is.
    std::string mark() const;
    // The run in detail, before animation(): its counts, accuracy and picture, and whether it
    // was judged strictly.
    void show_run(const std::vector<RunEvent>& events, std::int64_t notes, double length,
                  bool strict);
    const RunFigures& figures() const { return figures_; }

    bool shown() const { return shown_; }
    // Confirms the results as the sure button does (the demo bot uses it); nothing while the
    // panel is out of view.
    void confirm();
    // The key hint under the buttons, as it reads now.
    const std::string& hint() const;
    // Keeps the panel centred in a visible area other than the base one.
    void center_in(lf::Vec2 visible);

  private:
    void update_hint();

    lf::Handle<lf::ColorRect> veil_;
    lf::Handle<lf::Panel> panel_;
    double fit_ = 1.0;  // the panel's scale to fit a narrow window
    lf::Handle<lf::Label> badge_;
    lf::Handle<lf::Label> mark_;
    lf::Handle<lf::Label> hint_;
    lf::Handle<lf::Label> mode_;
    lf::Handle<lf::Label> accuracy_;
    lf::Handle<lf::Label> counts_;
    lf::Handle<lf::Label> timing_;
    lf::Handle<lf::Label> spread_;
    lf::Handle<RunPicture> picture_;
    RunFigures figures_;
    bool shown_ = false;
    bool records_saved_ = true;
    bool record_ = false;
};

}  // namespace lanefall
