#include "game/gameplay/results_panel.hpp"

#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/play_layout.hpp"
#include "game/records/record_text.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

namespace {

constexpr Vec2 kPanelSize{640, 440};

}  // namespace

ResultsPanel::ResultsPanel(std::string title) : lf::CanvasLayer("anima_end", play_layers::results) {
    auto* veil = add<lf::ColorRect>("veil", Vec2{4000, 4000}, Color::hex(0x05060F, 0.55f));
    panel_ = add<lf::Panel>("panel", kPanelSize);
    // Nearly opaque: the combo and score behind it would otherwise show through the figures.
    panel_->set_color(lf::palette::panel.with_alpha(0.97f));
    panel_->set_position({640 - kPanelSize.x / 2, 360 - kPanelSize.y / 2});
    panel_->set_pivot(kPanelSize / 2);

    const Color dim = lf::palette::text_dim, text = lf::palette::text, gold = lf::palette::gold;
    add_label(*panel_, "title", title, {{0, 26}, {kPanelSize.x, 50}}, 34, text, lf::HAlign::Center);
    badge_ = add_label(*panel_, "new_record", "新纪录!", {{0, 80}, {kPanelSize.x, 34}}, 26, gold,
                       lf::HAlign::Center);

    // Two columns: this run, and the bests as they stood before it.
    const double col1 = 170, col2 = 420, w = 200;
    add_label(*panel_, "now_caption", "本次", {{col1, 124}, {w, 30}}, 20, dim, lf::HAlign::Left);
    add_label(*panel_, "his_caption", "最佳", {{col2, 124}, {w, 30}}, 20, dim, lf::HAlign::Left);
    add_label(*panel_, "score_caption", "得分", {{40, 166}, {120, 50}}, 22, dim, lf::HAlign::Left);
    add_label(*panel_, "combo_caption", "连击", {{40, 230}, {120, 50}}, 22, dim, lf::HAlign::Left);
    now_change_score = add_label(*panel_, "now_change_score", "0", {{col1, 166}, {w, 50}}, 40, gold,
                                 lf::HAlign::Left);
    change_hit_now = add_label(*panel_, "change_hit_now", "0", {{col1, 230}, {w, 50}}, 40, gold,
                               lf::HAlign::Left);
    change_his_score = add_label(*panel_, "change_his_score", "0", {{col2, 166}, {w, 50}}, 34, text,
                                 lf::HAlign::Left);
    change_hit =
        add_label(*panel_, "change_hit", "0", {{col2, 230}, {w, 50}}, 34, text, lf::HAlign::Left);

    again_button = panel_->add<lf::Button>("again_button", "再来一次");
    again_button->set_rect({{kPanelSize.x / 2 - 250, 330}, {230, 64}});
    again_button->set_focus_mode(lf::FocusMode::All);
    again_button->button_down.connect(this, [this] { again.emit(); });
    sure_button = panel_->add<lf::Button>("sure_button", "确定");
    sure_button->set_rect({{kPanelSize.x / 2 + 20, 330}, {230, 64}});
    sure_button->set_focus_mode(lf::FocusMode::All);
    sure_button->button_down.connect(this, [this] { sure.emit(); });

    anima_player = add<lf::AnimationPlayer>("anima_player");
    for (bool record : {false, true}) {
        lf::Animation a(record ? "new_animation_2" : "new_animation", 0.8);
        a.track<bool>([this](const bool& v) { set_visible(v); }, {{0.0, true}});
        a.track<double>([veil](const double& o) { veil->set_opacity(o); },
                        {{0.0, 0.0, lf::Ease::SineInOut}, {0.4, 1.0}});
        a.track<double>([this](const double& o) { panel_->set_opacity(o); },
                        {{0.0, 0.0, lf::Ease::SineInOut}, {0.4, 1.0}});
        a.track<Vec2>([this](const Vec2& s) { panel_->set_scale(s); },
                      {{0.0, {0.92, 0.92}, lf::Ease::SineOut}, {0.4, {1.0, 1.0}}});
        if (record) {
            // The mark swells in gold after the panel settles.
            a.track<bool>([this](const bool& v) { badge_->set_visible(v); },
                          {{0.0, false}, {0.4, true}});
            a.track<Vec2>([this](const Vec2& s) { badge_->set_scale(s); },
                          {{0.4, {1.8, 1.8}, lf::Ease::SineOut}, {0.7, {1.0, 1.0}}});
        } else {
            a.track<bool>([this](const bool& v) { badge_->set_visible(v); }, {{0.0, false}});
        }
        anima_player->add(std::move(a));
    }
    badge_->set_pivot({kPanelSize.x / 2, 17});
    set_visible(false);
}

void ResultsPanel::animation(const std::string& his_score, const std::string& his_hit,
                             const std::string& now_score, const std::string& now_hit) {
    change_his_score->set_text(his_score);
    change_hit->set_text(his_hit);
    now_change_score->set_text(now_score);
    change_hit_now->set_text(now_hit);
    const bool record = count_from_text(now_score) > count_from_text(his_score) ||
                        count_from_text(now_hit) > count_from_text(his_hit);
    anima_player->play(record ? "new_animation_2" : "new_animation");
    shown_ = true;
    sure_button->grab_focus();
}

void ResultsPanel::center_in(lf::Vec2 visible) {
    panel_->set_position(visible / 2 - kPanelSize / 2);
}

}  // namespace lanefall
