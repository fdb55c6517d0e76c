#include "game/gameplay/results_panel.hpp"

#include "engine/anim/handle_setter.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/play_layout.hpp"
#include "game/records/record_text.hpp"
#include "game/replay/run_texts.hpp"

namespace lanefall {

using layout::kResultsPanelSize;
using lf::Color;
using lf::Vec2;

ResultsPanel::ResultsPanel(std::string title) : lf::CanvasLayer("anima_end", play_layers::results) {
    // The field dims behind the panel; the panel itself is the game's usual 85 % so the figures
    // read at a glance.
    auto* veil = add<lf::ColorRect>("veil", lf::ContentScale::kBase, layout::kResultsVeil);
    veil_ = veil->handle<lf::ColorRect>();
    const Vec2 size = kResultsPanelSize;
    auto* panel = add<lf::Panel>("panel", size);
    panel->set_pivot(size / 2);
    panel_ = panel->handle<lf::Panel>();

    const Color dim = lf::palette::text_dim, text = lf::palette::text, gold = lf::palette::gold;
    add_label(*panel, "title", title, {{0, 26}, {size.x, 50}}, 34, text, lf::HAlign::Center);
    auto* badge = add_label(*panel, "new_record", "新纪录!", {{0, 80}, {size.x, 34}}, 26, gold,
                            lf::HAlign::Center);
    badge->set_pivot({size.x / 2, 17});
    badge_ = badge->handle<lf::Label>();
    auto* mark = add_label(*panel, "mark", "", {{0, 84}, {size.x, 30}}, 20, lf::palette::cyan,
                           lf::HAlign::Center);
    mark->hide();
    mark_ = mark->handle<lf::Label>();

    // Two columns: this run, and the bests as they stood before it.
    const double col1 = 170, col2 = 420, w = 200;
    add_label(*panel, "now_caption", "本次", {{col1, 124}, {w, 30}}, 20, dim, lf::HAlign::Left);
    add_label(*panel, "his_caption", "最佳", {{col2, 124}, {w, 30}}, 20, dim, lf::HAlign::Left);
    add_label(*panel, "score_caption", "得分", {{60, 166}, {110, 50}}, 22, dim, lf::HAlign::Left);
    add_label(*panel, "combo_caption", "连击", {{60, 230}, {110, 50}}, 22, dim, lf::HAlign::Left);
    auto label = [&](const char* name, lf::Rect r, double type, Color c) {
        return add_label(*panel, name, "0", r, type, c, lf::HAlign::Left)->handle<lf::Label>();
    };
    now_change_score = label("now_change_score", {{col1, 166}, {w, 50}}, 40, gold);
    change_hit_now = label("change_hit_now", {{col1, 230}, {w, 50}}, 40, gold);
    change_his_score = label("change_his_score", {{col2, 166}, {w, 50}}, 34, text);
    change_hit = label("change_hit", {{col2, 230}, {w, 50}}, 34, text);

    const Vec2 button_size{230, 64};
    auto* again_b = panel->add<lf::Button>("again_button", "再来一次");
    again_b->set_rect({{size.x / 2 - 14 - button_size.x, 336}, button_size});
    // Between the two once the run has a replay (offer_replay makes room for it).
    auto* watch_b = panel->add<lf::Button>("watch_button", run_text::kWatchReplay);
    watch_b->set_rect({{size.x / 2 - 100, 336}, {200, 64}});
    watch_b->set_focus_mode(lf::FocusMode::All);
    watch_b->caption_style().size = 19;  // the longest caption, in the same width
    watch_b->button_down.connect(this, [this] { watch.emit(); });
    watch_b->hide();
    watch_button = watch_b->handle<lf::Button>();
    again_b->set_focus_mode(lf::FocusMode::All);
    again_b->button_down.connect(this, [this] { again.emit(); });
    again_button = again_b->handle<lf::Button>();
    auto* sure_b = panel->add<lf::Button>("sure_button", "确定");
    sure_b->set_rect({{size.x / 2 + 14, 336}, button_size});
    sure_b->set_focus_mode(lf::FocusMode::All);
    sure_b->button_down.connect(this, [this] { sure.emit(); });
    sure_button = sure_b->handle<lf::Button>();
    for (lf::Button* b : {again_b, watch_b, sure_b}) {
        b->focus_entered.connect(this, &ResultsPanel::update_hint);
        b->focus_exited.connect(this, &ResultsPanel::update_hint);
    }
    auto* hint = panel->add<lf::Label>(
        "hint", "", lf::TextStyle{.size = 20, .color = dim, .h_align = lf::HAlign::Center});
    hint->set_rect({{0, 414}, {size.x, 30}});
    hint_ = hint->handle<lf::Label>();
    update_hint();

    using lf::set_via;
    auto* player = add<lf::AnimationPlayer>("anima_player");
    for (bool record : {false, true}) {
        lf::Animation a(record ? "new_animation_2" : "new_animation", 0.8);
        // The player is this panel's own child: it cannot outlive it.
        a.track<bool>([this](const bool& v) { set_visible(v); }, {{0.0, true}});
        a.track<double>(set_via(veil_, &lf::CanvasItem::set_opacity),
                        {{0.0, 0.0, lf::Ease::SineInOut}, {0.4, 1.0}});
        a.track<double>(set_via(panel_, &lf::CanvasItem::set_opacity),
                        {{0.0, 0.0, lf::Ease::SineInOut}, {0.4, 1.0}});
        a.track<Vec2>(set_via(panel_, &lf::CanvasItem::set_scale),
                      {{0.0, {0.92, 0.92}, lf::Ease::SineOut}, {0.4, {1.0, 1.0}}});
        if (record) {
            // The mark swells in gold after the panel settles.
            a.track<bool>(set_via(badge_, &lf::CanvasItem::set_visible),
                          {{0.0, false}, {0.4, true}});
            a.track<Vec2>(set_via(badge_, &lf::CanvasItem::set_scale),
                          {{0.4, {1.8, 1.8}, lf::Ease::SineOut}, {0.7, {1.0, 1.0}}});
        } else {
            a.track<bool>(set_via(badge_, &lf::CanvasItem::set_visible), {{0.0, false}});
        }
        player->add(std::move(a));
    }
    anima_player = player->handle<lf::AnimationPlayer>();
    set_visible(false);
}

void ResultsPanel::animation(const std::string& his_score, const std::string& his_hit,
                             const std::string& now_score, const std::string& now_hit) {
    change_his_score->set_text(his_score);
    change_hit->set_text(his_hit);
    now_change_score->set_text(now_score);
    change_hit_now->set_text(now_hit);
    const bool record =
        !mark_->visible() && (count_from_text(now_score) > count_from_text(his_score) ||
                              count_from_text(now_hit) > count_from_text(his_hit));
    anima_player->play(record ? "new_animation_2" : "new_animation");
    shown_ = true;
    sure_button->grab_focus();
    update_hint();
}

void ResultsPanel::set_mark(const std::string& text) {
    mark_->set_text(text);
    mark_->set_visible(!text.empty());
}

void ResultsPanel::offer_replay() {
    const Vec2 size = kResultsPanelSize;
    const Vec2 b{186, 64};
    again_button->set_rect({{size.x / 2 - b.x * 1.5 - 14, 336}, b});
    watch_button->set_rect({{size.x / 2 - b.x / 2, 336}, b});
    sure_button->set_rect({{size.x / 2 + b.x / 2 + 14, 336}, b});
    watch_button->show();
}

void ResultsPanel::confirm() {
    if (shown_) sure.emit();
}

const std::string& ResultsPanel::hint() const {
    return hint_->text();
}

void ResultsPanel::update_hint() {
    std::string text;
    if (again_button && again_button->has_focus())
        text = "Enter 再来一次 · ";
    else if (sure_button && sure_button->has_focus())
        text = "Enter 确定 · ";
    else if (watch_button && watch_button->has_focus())
        text = std::string("Enter ") + run_text::kWatchReplay + " · ";
    text += "Tab 切换";
    if (hint_) hint_->set_text(text);
}

void ResultsPanel::center_in(lf::Vec2 visible) {
    veil_->set_size(visible);
    panel_->set_position(visible / 2 - kResultsPanelSize / 2);
}

}  // namespace lanefall
