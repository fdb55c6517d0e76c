#include "game/gameplay/results_panel.hpp"

#include "engine/anim/handle_setter.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/play_layout.hpp"
#include "game/lang/lang.hpp"
#include "game/records/record_text.hpp"
#include "game/replay/run_texts.hpp"

#include <cstdio>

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
    add_label(*panel, "title", title, {{0, 22}, {size.x, 46}}, 32, text, lf::HAlign::Center);
    auto* badge = add_label(*panel, "new_record", tr("新纪录!"), {{0, 70}, {size.x, 30}}, 24, gold,
                            lf::HAlign::Center);
    badge->set_pivot({size.x / 2, 15});
    badge_ = badge->handle<lf::Label>();
    // A strict run says so in the corner; its bests are the strict ones.
    auto* mode = add_label(*panel, "mode", tr("严格 · STRICT"), {{size.x - 250, 26}, {220, 30}}, 17,
                           lf::palette::magenta, lf::HAlign::Right);
    mode->hide();
    mode_ = mode->handle<lf::Label>();
    // A run at another rate, or a replay, says so in the other corner; it is never a best.
    auto* mark = add_label(*panel, "mark", "", {{30, 26}, {340, 30}}, 17, lf::palette::cyan,
                           lf::HAlign::Left);
    mark->hide();
    mark_ = mark->handle<lf::Label>();

    // Left: this run beside the bests as they stood before it, then what the run was made of.
    const double cap = 50, col1 = 175, col2 = 330, w = 150;
    add_label(*panel, "now_caption", tr("本次"), {{col1, 112}, {w, 28}}, 18, dim);
    add_label(*panel, "his_caption", tr("最佳"), {{col2, 112}, {w, 28}}, 18, dim);
    add_label(*panel, "score_caption", tr("得分"), {{cap, 142}, {120, 48}}, 21, dim);
    add_label(*panel, "combo_caption", tr("连击"), {{cap, 196}, {120, 48}}, 21, dim);
    auto label = [&](const char* name, lf::Rect r, double type, Color c) {
        auto* l = add_label(*panel, name, "0", r, type, c, lf::HAlign::Left);
        l->style().tabular_digits = true;
        return l->handle<lf::Label>();
    };
    now_change_score = label("now_change_score", {{col1, 142}, {w, 48}}, 36, gold);
    change_hit_now = label("change_hit_now", {{col1, 196}, {w, 48}}, 36, gold);
    change_his_score = label("change_his_score", {{col2, 142}, {w, 48}}, 30, text);
    change_hit = label("change_hit", {{col2, 196}, {w, 48}}, 30, text);
    add_label(*panel, "accuracy_caption", tr("准确率"), {{cap, 262}, {120, 52}}, 21, dim);
    accuracy_ = label("accuracy", {{col1, 258}, {300, 58}}, 44, gold);
    counts_ = label("counts", {{cap, 330}, {420, 30}}, 18, text);
    timing_ = label("timing", {{cap, 364}, {420, 30}}, 18, text);
    spread_ = label("spread", {{cap, 398}, {420, 30}}, 18, dim);

    // Right: the picture of the run, drawn in show_run.
    // Over the picture, which comes later.
    add_label(*panel, "early_mark", tr("早"), {{462, 114}, {30, 24}}, 14,
              lf::palette::cyan.with_alpha(0.8f), lf::HAlign::Right)
        ->set_z_index(1);
    add_label(*panel, "late_mark", tr("晚"), {{462, 406}, {30, 24}}, 14,
              lf::palette::magenta.with_alpha(0.8f), lf::HAlign::Right)
        ->set_z_index(1);
    add_label(*panel, "picture_caption", tr("每个音符的偏差 · 随歌曲时间 · 红色为失误"),
              {{500, 436}, {390, 24}}, 14, dim, lf::HAlign::Center);

    const Vec2 button_size{230, 64};
    auto* again_b = panel->add<lf::Button>("again_button", tr("再来一次"));
    again_b->set_rect({{size.x / 2 - 14 - button_size.x, 476}, button_size});
    // Between the two once the run has a replay (offer_replay makes room for it).
    auto* watch_b = panel->add<lf::Button>("watch_button", tr(run_text::kWatchReplay));
    watch_b->set_rect({{size.x / 2 - 100, 476}, {200, 64}});
    watch_b->set_focus_mode(lf::FocusMode::All);
    watch_b->caption_style().size = 19;  // the longest caption, in the same width
    watch_b->button_down.connect(this, [this] { watch.emit(); });
    watch_b->hide();
    watch_button = watch_b->handle<lf::Button>();
    again_b->set_focus_mode(lf::FocusMode::All);
    again_b->button_down.connect(this, [this] { again.emit(); });
    again_button = again_b->handle<lf::Button>();
    auto* sure_b = panel->add<lf::Button>("sure_button", tr("确定"));
    sure_b->set_rect({{size.x / 2 + 14, 476}, button_size});
    sure_b->set_focus_mode(lf::FocusMode::All);
    sure_b->button_down.connect(this, [this] { sure.emit(); });
    sure_button = sure_b->handle<lf::Button>();
    for (lf::Button* b : {again_b, watch_b, sure_b}) {
        b->focus_entered.connect(this, &ResultsPanel::update_hint);
        b->focus_exited.connect(this, &ResultsPanel::update_hint);
    }
    auto* hint = panel->add<lf::Label>(
        "hint", "", lf::TextStyle{.size = 18, .color = dim, .h_align = lf::HAlign::Center});
    hint->set_rect({{0, 552}, {size.x, 30}});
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
        a.track<Vec2>(
            [this](const Vec2& v) {
                if (lf::Panel* p = panel_.get()) p->set_scale(v * fit_);
            },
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
    // A marked run (another rate, a replay) is never a best.
    const bool record =
        !mark_->visible() && (count_from_text(now_score) > count_from_text(his_score) ||
                              count_from_text(now_hit) > count_from_text(his_hit));
    record_ = record;
    // A best that will not be stored is no record: the mark says so, in the quiet colour.
    badge_->set_text(records_saved_ ? tr("新纪录!") : tr("记录不会保存"));
    badge_->style().color = records_saved_ ? lf::palette::gold : lf::palette::text_dim;
    badge_->style().size = records_saved_ ? 26 : 20;
    anima_player->play(record ? "new_animation_2" : "new_animation");
    shown_ = true;
    sure_button->grab_focus();
    update_hint();
}

std::string ResultsPanel::mark() const {
    return shown_ && record_ ? badge_->text() : std::string();
}

void ResultsPanel::show_run(const std::vector<RunEvent>& events, std::int64_t notes, double length,
                            bool strict) {
    figures_ = run_figures(events, notes);
    const RunFigures& f = figures_;
    mode_->set_visible(strict);
    accuracy_->set_text(accuracy_text(f));
    counts_->set_text(
        trf("命中 {}   ·   失误 {}   ·   音符 {}",
            {std::to_string(f.hits), std::to_string(f.misses), std::to_string(f.notes)}));
    timing_->set_text(
        trf("早 {}   ·   准 {}   ·   晚 {}",
            {std::to_string(f.early), std::to_string(f.on_time), std::to_string(f.late)}));
    char mean[24], spread[24];
    std::snprintf(mean, sizeof mean, "%+.1f ms", f.mean_ms);
    std::snprintf(spread, sizeof spread, "%.1f ms", f.spread_ms);
    spread_->set_text(f.hits > 0 ? trf("平均 {}   ·   离散 {}", {mean, spread}) : "");
    if (RunPicture* old = picture_.get()) old->queue_free();
    auto* box = panel_.get();
    auto* picture = box->add<RunPicture>(events, length, Vec2{490, 320});
    picture->set_position({500, 112});
    // Drawn once into a picture of its own: hundreds of marks, still while the panel shows.
    picture->set_flattened(true);
    picture_ = picture->handle<RunPicture>();
}

void ResultsPanel::set_mark(const std::string& text) {
    mark_->set_text(text);
    mark_->set_visible(!text.empty());
}

void ResultsPanel::offer_replay() {
    const Vec2 size = kResultsPanelSize;
    const Vec2 b{186, 64};
    again_button->set_rect({{size.x / 2 - b.x * 1.5 - 14, 476}, b});
    watch_button->set_rect({{size.x / 2 - b.x / 2, 476}, b});
    sure_button->set_rect({{size.x / 2 + b.x / 2 + 14, 476}, b});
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
        text = trf("Enter {} · ", {tr("再来一次")});
    else if (sure_button && sure_button->has_focus())
        text = trf("Enter {} · ", {tr("确定")});
    else if (watch_button && watch_button->has_focus())
        text = trf("Enter {} · ", {tr(run_text::kWatchReplay)});
    text += tr("Tab 切换");
    if (hint_) hint_->set_text(text);
}

void ResultsPanel::center_in(lf::Vec2 visible) {
    veil_->set_size(visible);
    // Narrower than the panel (the 960-unit safe area of a 4:3 window): drawn smaller, with a
    // margin, its text rasterised at the size it shows.
    const double k = std::min(1.0, (visible.x - 24.0) / kResultsPanelSize.x);
    panel_->set_scale(panel_->scale() * (k / fit_));
    fit_ = k;
    // Scaled about its centre.
    panel_->set_position(visible / 2 - kResultsPanelSize / 2);
}

}  // namespace lanefall
