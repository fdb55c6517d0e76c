#include "game/screens/thanks_screen.hpp"
#include "game/lang/lang.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_map.hpp"
#include "engine/ui/widgets.hpp"
#include "game/effects/wipe_overlay.hpp"
#include "game/screens/credits.hpp"
#include "game/screens/menu_button.hpp"
#include "game/screens/screen_art.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

namespace {

// The credits column: names end left of the middle, licences begin right of it.
constexpr double kColumn = 880;
constexpr double kGutter = 28;
constexpr double kFooterHeight = 132;
// Lines fade out over this distance before the edges of the scrolling area.
constexpr double kFade = 56;
constexpr Vec2 kBackSize{290, 62};

double smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

}  // namespace

ThanksScreen::ThanksScreen() : lf::Container("thanks") {}

void ThanksScreen::on_enter() {
    build();
    layout();
    tree()->service<lf::Canvas>().view_changed.connect(this, [this] { layout(); });
    // The one entry step: uncover the screen.
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_show();
    // Focused so that the arrows scroll at once and Enter goes back; no sound is hooked here.
    back_button_->grab_focus();
}

lf::Label* ThanksScreen::add_line(std::string text, double x, double width, double& y, double size,
                                  Color color, lf::HAlign align, double spacing,
                                  double line_height) {
    const double h = line_height > 0 ? line_height : std::ceil(size * 1.5);
    auto* l = add_label(*body_, "line_" + std::to_string(lines_.size()), std::move(text),
                        {{x, y}, {width, h}}, size, color, align);
    l->style().letter_spacing = spacing;
    lines_.push_back({l->handle<lf::Label>(), y, h});
    y += h;
    return l;
}

void ThanksScreen::build() {
    backdrop_ = add<NightBackdrop>("backdrop", 31)->handle<NightBackdrop>();

    const Credits& credits = game_credits();
    body_ = add<lf::Container>("credits")->handle<lf::Container>();
    const double mid = kColumn * 0.5;
    // Room for the fades at both ends, so that the first and the last lines can rest whole.
    double y = kFade;
    for (const CreditSection& s : credits.sections) {
        // In English the heading says it already.
        if (!english())
            add_line(s.latin, 0, kColumn, y, 13, lf::palette::gold.with_alpha(0.9f),
                     lf::HAlign::Center, 6, 24);
        // The credits' Chinese texts are catalogue entries like any other (po/en.po).
        add_line(tr(s.heading.c_str()), 0, kColumn, y, 30, lf::palette::text, lf::HAlign::Center, 8,
                 48);
        y += 14;
        for (const CreditLine& l : s.lines) {
            if (!l.name.empty()) {
                // Name on the left, its licence and copyright on the right, as one row.
                double right = y;
                add_line(tr(l.name.c_str()), 0, mid - kGutter, y, 22, lf::palette::text,
                         lf::HAlign::Right, 1, 32);
                add_line(tr(l.licence.c_str()), mid + kGutter, mid - kGutter, right, 17,
                         lf::palette::cyan.with_alpha(0.85f), lf::HAlign::Left, 1, 32);
                if (!l.copyright.empty())
                    add_line(tr(l.copyright.c_str()), mid + kGutter, mid - kGutter, right, 14,
                             lf::palette::text_dim.with_alpha(0.8f), lf::HAlign::Left, 0, 22);
                y = std::max(y, right) + 14;
            } else {
                add_line(tr(l.text.c_str()), 0, kColumn, y, 22, lf::palette::text,
                         lf::HAlign::Center, 2, 36);
                if (!l.note.empty())
                    add_line(tr(l.note.c_str()), 0, kColumn, y, 16, lf::palette::text_dim,
                             lf::HAlign::Center, 1, 28);
                y += 10;
            }
        }
        y += 52;
    }
    if (!credits.closing.empty())
        add_line(tr(credits.closing.c_str()), 0, kColumn, y, 24, lf::palette::gold,
                 lf::HAlign::Center, 6, 48);
    content_height_ = y + kFade;

    header_ = add_screen_header(*this, tr(credits.title.c_str()), credits.latin,
                                lf::palette::gold.with_alpha(0.25f), 38)
                  ->handle<lf::Container>();

    auto* track = add<lf::ColorRect>("scroll_track", Vec2{3, 10}, Color(1, 1, 1, 0.08f));
    track->set_corner_radius(1.5);
    track_ = track->handle<lf::ColorRect>();
    auto* thumb =
        add<lf::ColorRect>("scroll_thumb", Vec2{3, 10}, lf::palette::gold.with_alpha(0.7f));
    thumb->set_corner_radius(1.5);
    thumb_ = thumb->handle<lf::ColorRect>();

    // The other screens' way back; no interface sounds are hooked here, so it stays silent.
    auto* back = add<MenuButton>("back_button", tr("返回"), "BACK", lf::palette::gold);
    back->set_size(kBackSize);
    back->button_down.connect(this, &ThanksScreen::_on_back_button_down);
    back_button_ = back->handle<MenuButton>();

    hint_ = add_label(*this, "hint", tr("↑ ↓ · 滚轮  滚动        Esc  返回"), {}, 15,
                      lf::palette::text_dim.with_alpha(0.7f), lf::HAlign::Center)
                ->handle<lf::Label>();

    auto* wipe = add<WipeOverlay>("wipe", Vec2{1280, 720}, Color::hex(0xFFE7B8));
    wipe_ = wipe->handle<WipeOverlay>();
}

void ThanksScreen::layout() {
    const Vec2 v = tree()->service<lf::Canvas>().visible_size();
    set_size(v);
    backdrop_->set_size(v);
    wipe_->set_size(v);

    // A tall window shows more lines; the header and the footer keep their own heights.
    const double column_x = std::round((v.x - kColumn) * 0.5);
    header_->set_position({(v.x - kScreenHeaderWidth) * 0.5, 0});
    viewport_ = {{column_x, kScreenHeaderHeight},
                 {kColumn, v.y - kScreenHeaderHeight - kFooterHeight}};
    // Credits shorter than the area sit in its middle and do not scroll.
    const double spare = std::max(0.0, viewport_.size.y - content_height_);
    body_->set_position({column_x, viewport_.top() + spare * 0.5 - scroll_});
    scroll_to(target_);

    // As on the other screens: the way back centred, the keys under it.
    back_button_->set_position(
        {std::round(v.x * 0.5 - kBackSize.x * 0.5), v.y - kFooterHeight + 6});
    hint_->set_rect({{0, v.y - 64 + 14}, {v.x, 30}});
    const bool scrolls = max_scroll() > 0;
    track_->set_visible(scrolls);
    thumb_->set_visible(scrolls);
    hint_->set_text(scrolls ? tr("↑ ↓ · 滚轮  滚动        Esc  返回") : tr("Esc  返回"));
    track_->set_position({column_x + kColumn + 24, viewport_.top() + 8});
    track_->set_size({3, viewport_.size.y - 16});
    place();
}

double ThanksScreen::max_scroll() const {
    return std::max(0.0, content_height_ - viewport_.size.y);
}

void ThanksScreen::scroll_by(double units) {
    scroll_to(target_ + units);
}

void ThanksScreen::scroll_to(double units) {
    target_ = std::clamp(units, 0.0, max_scroll());
}

void ThanksScreen::place() {
    const double spare = std::max(0.0, viewport_.size.y - content_height_);
    const double top = viewport_.top() + spare * 0.5 - scroll_;
    body_->set_position({viewport_.left(), top});
    // Lines dissolve towards the edges of the area instead of being cut there.
    for (const Line& l : lines_) {
        lf::Label* label = l.label.get();
        if (!label) continue;
        const double a = top + l.y, b = a + l.h;
        const double alpha =
            smooth((a - viewport_.top()) / kFade) * smooth((viewport_.bottom() - b) / kFade);
        label->set_opacity(alpha);
        label->set_visible(alpha > 0.0);
    }
    if (const double range = max_scroll(); range > 0) {
        const double track = track_->size().y;
        const double thumb = std::max(36.0, track * viewport_.size.y / content_height_);
        thumb_->set_size({3, thumb});
        thumb_->set_position(
            {track_->position().x, track_->position().y + (track - thumb) * (scroll_ / range)});
    }
}

void ThanksScreen::update(double dt) {
    // The view glides to its target: quick but never a jump.
    const double k = 1.0 - std::exp(-dt * 14.0);
    scroll_ += (target_ - scroll_) * k;
    if (std::abs(target_ - scroll_) < 0.25) scroll_ = target_;
    place();
}

void ThanksScreen::input(lf::InputEvent& e) {
    if (e.is_action_pressed(lf::action::ui_cancel)) {
        e.handled = true;
        _on_back_button_down();
        return;
    }
    if (e.type == lf::InputType::PointerWheel) {
        scroll_by(-e.wheel * kLineStep);
        e.handled = true;
        return;
    }
    if (!e.pressed) return;
    const double page = std::max(kLineStep, viewport_.size.y - 2 * kFade);
    double by = 0;
    if (e.has_action(lf::action::ui_up))
        by = -kLineStep;
    else if (e.has_action(lf::action::ui_down))
        by = kLineStep;
    else if (e.type == lf::InputType::Key && e.key == lf::key::PageUp)
        by = -page;
    else if (e.type == lf::InputType::Key && e.key == lf::key::PageDown)
        by = page;
    else if (e.type == lf::InputType::GamepadButton && e.button == lf::pad::LeftShoulder)
        by = -page;
    else if (e.type == lf::InputType::GamepadButton && e.button == lf::pad::RightShoulder)
        by = page;
    else if (e.type == lf::InputType::Key && e.key == lf::key::Home) {
        scroll_to(0);
        e.handled = true;
        return;
    } else if (e.type == lf::InputType::Key && e.key == lf::key::End) {
        scroll_to(max_scroll());
        e.handled = true;
        return;
    }
    if (by != 0) {
        scroll_by(by);
        e.handled = true;
    }
}

void ThanksScreen::_on_back_button_down() {
    tree()->change_screen(screen_id::start);
}

}  // namespace lanefall
