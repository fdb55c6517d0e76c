/*
 * Runs the settings page, where keys and pad buttons are bound and play options are chosen.
 * on_enter copies the world's settings into draft_, builds slots_ and choices_, and places
 * everything. After that each change edits draft_, keep passes it to the world and sets the
 * language, and refresh writes the captions from draft_. Pressing a slot makes it listen, and
 * take_key then sees key events before the button's own handling does. Handlers find their slot or
 * choice by index, so both lists must keep their order once built.
 */
#include "game/screens/gameplay_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_map.hpp"
#include "engine/input/key_names.hpp"
#include "game/lang/lang.hpp"
#include "game/records/world_scr.hpp"
#include "game/screens/menu_button.hpp"
#include "game/screens/screen_art.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

namespace {

// Sizes inside the panel are in its unscaled units; lay_out shrinks the whole panel when the
// window is narrow.
constexpr Vec2 kPanelSize{1160, 372};
constexpr double kColumnRight = 620;
// lay_out uses this and kKeyRow too, to put the reset button under the three key rows.
constexpr double kRowTop = 74;
constexpr Vec2 kSlotSize{70, 42};
constexpr double kPadSlotWidth = 94;
constexpr double kSlotGap = 6;
constexpr Vec2 kChoiceSize{300, 40};
// Six rows fit: the last starts at 74 + 5 * 48 = 314 and ends at 354, inside the panel's 372. A
// seventh would need a taller panel.
constexpr double kChoiceRow = 48;
constexpr double kKeyRow = 60;
constexpr Vec2 kBackSize{240, 62};
// Entry 0 of the frame rate choice is vertical sync, so each rate is shown one place later: 60 has
// index 1 here and is entry 2 there.
constexpr int kFrameRates[] = {30, 60, 120, 144, 240, 360};

// Which control the page focuses when it is built again (after a change of language).
std::string focus_after_rebuild;

std::string seconds_text(double s) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

}  // namespace

const char* binding_caption(Binding b) {
    switch (b) {
        case Binding::left:
            return tr("左轨");
        case Binding::right:
            return tr("右轨");
        case Binding::retry:
            return tr("重试");
    }
    // For a value that matches no case: an empty text and not null, so callers can use the result
    // directly.
    return "";
}

PageButton::PageButton(std::string name, std::string caption, Color accent)
    : lf::Button(std::move(name), std::move(caption)), accent_(accent) {
    set_focus_mode(lf::FocusMode::All);
}

bool PageButton::key_input(const lf::InputEvent& e) {
    // When on_key returns true the button's own handling is skipped. That is how Enter pressed in
    // a listening slot reaches take_key without pressing the button again.
    if (on_key && on_key(e)) return true;
    return lf::Button::key_input(e);
}

void PageButton::draw(lf::DrawContext& ctx) const {
    const Vec2 s = size();
    const bool lit = !disabled() && (is_hovered() || has_focus() || listening);
    Color fill = Color::hex(0x0C1130, 0.62f);
    Color edge = Color::hex(0xC8D2FF, 0.18f);
    // The first match wins: listening hides the pressed look, and pressed hides the lit one. The
    // glow below depends on lit alone, so it can go with any of the three.
    if (listening) {
        fill = accent_.with_alpha(0.28f);
        edge = accent_;
    } else if (is_pressed()) {
        fill = Color::hex(0x080B1A, 0.92f);
        edge = accent_.with_alpha(0.9f);
    } else if (lit) {
        fill = Color::hex(0x18204E, 0.86f);
        edge = accent_.with_alpha(0.75f);
    }
    if (lit)
        ctx.rect({{-3, -3}, s + Vec2{6, 6}}, Color(0, 0, 0, 0), 13, accent_.with_alpha(0.18f), 3.0);
    ctx.rect({{0, 0}, s}, fill, 10, edge, 1.0);
    lf::TextStyle cap = caption_style();
    cap.size = caption().size() > 4 ? 16 : 18;
    cap.h_align = lf::HAlign::Center;
    cap.v_align = lf::VAlign::Center;
    cap.color = disabled() ? lf::palette::text_dim : lf::palette::text;
    ctx.text(caption(), cap, {{4, 0}, {s.x - 8, s.y}});
}

GameplayScreen::GameplayScreen() : lf::Container("gameplay") {}

void GameplayScreen::on_enter() {
    // A copy, so edits reach the world through keep alone. Without a world the page runs on the
    // defaults in draft_.
    if (auto* world = WorldScr::of(this)) draft_ = world->settings;
    backdrop_ = add<NightBackdrop>("backdrop", 61)->handle<NightBackdrop>();
    header_ =
        add_screen_header(*this, tr("游戏设置"), "GAMEPLAY", lf::palette::magenta.with_alpha(0.25f))
            ->handle<lf::Container>();

    auto* panel = add<lf::Panel>("panel", kPanelSize);
    panel_ = panel->handle<lf::Panel>();
    build_keys(*panel);
    build_choices(*panel);

    message_ = add_label(*this, "message", "", {}, 19, lf::palette::text_dim, lf::HAlign::Center)
                   ->handle<lf::Label>();
    auto* back = add<MenuButton>("back_button", tr("返回"), "BACK", lf::palette::cyan);
    back->set_size(kBackSize);
    back->button_down.connect(this, &GameplayScreen::_on_back_button_down);
    back_button_ = back->handle<MenuButton>();
    hint_ = add_label(*this, "hint", tr("↑ ↓ ← →  选择      Enter  更改      Esc  返回"), {}, 15,
                      lf::palette::text_dim.with_alpha(0.7f), lf::HAlign::Center)
                ->handle<lf::Label>();

    // The slots and choices were made with empty captions, which this fills. lay_out uses the
    // handles of the header, panel, message, buttons and hint, so it must come after all of them
    // are set.
    refresh();
    lay_out();
    tree()->service<lf::Canvas>().view_changed.connect(this, [this] { lay_out(); });

    // Focused before the sounds are hooked, so the page opens in silence.
    lf::Control* first = slots_.empty() ? nullptr : slots_.front().button.get();
    // After a change of language the focus returns to the row that caused it. An unknown name
    // leaves the first slot as the choice.
    if (!focus_after_rebuild.empty())
        if (auto* c = choice(focus_after_rebuild)) first = c;
    // Cleared so that the next ordinary visit starts at the first slot again.
    focus_after_rebuild.clear();
    (first ? first : back)->grab_focus();
    if (auto* sm = SoundManager::of(this)) sm->setup_ui_sounds(this);
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_show();
}

void GameplayScreen::build_keys(lf::Panel& panel) {
    add_label(panel, "keys_caption", tr("按键"), {{30, 18}, {300, 36}}, 22, lf::palette::cyan);
    double y = kRowTop;
    for (Binding b : {Binding::left, Binding::right, Binding::retry}) {
        add_label(panel, std::string("caption_") + std::to_string(static_cast<int>(b)),
                  binding_caption(b), {{30, y}, {140, kSlotSize.y}}, 19, lf::palette::text);
        const std::size_t keys = b == Binding::retry ? 1 : ControlSettings::kKeysPerLane;
        // Retry gets one key and no pad slots. refresh and take_key count on that: for a pad slot
        // they treat a binding other than left as right.
        const std::size_t pads = b == Binding::retry ? 0 : ControlSettings::kPadsPerLane;
        double x = 170;
        for (std::size_t i = 0; i < keys + pads; ++i) {
            const bool pad = i >= keys;
            // A wider gap once, before the first pad slot.
            if (pad && i == keys) x += 18;
            auto* button =
                panel.add<PageButton>("slot", "", pad ? lf::palette::gold : lf::palette::cyan);
            const double w = pad ? kPadSlotWidth : kSlotSize.x;
            button->set_rect({{x, y}, {w, kSlotSize.y}});
            x += w + kSlotGap;
            // The index counts within its own list, keys or pads. With three keys, i = 3 is pad 0.
            slots_.push_back({b, pad, pad ? i - keys : i, button->handle<PageButton>()});
        }
        y += kKeyRow;
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        PageButton* button = slots_[i].button.get();
        // The handlers keep the index and not a reference, and look the slot up at the time of the
        // event.
        button->button_down.connect(this, [this, i] { listen(slots_[i]); });
        button->on_key = [this, i](const lf::InputEvent& e) { return take_key(slots_[i], e); };
        button->focus_exited.connect(this, [this, i] {
            if (PageButton* b = slots_[i].button.get(); b && b->listening) {
                b->listening = false;
                say("");
            }
        });
    }
    // Centred over the pad slots: it starts at 170 + 3 * 76 + 18 = 416 and is 194 wide. The 3 and
    // the 2 are written out, so they must change together with kKeysPerLane and kPadsPerLane.
    add_label(panel, "pads_caption", tr("手柄"),
              {{170 + 3 * (kSlotSize.x + kSlotGap) + 18, 18}, {2 * kPadSlotWidth + kSlotGap, 36}},
              15, lf::palette::gold.with_alpha(0.8f), lf::HAlign::Center);
    // A child of the screen and not of the panel, so the panel's scale does not reach it; lay_out
    // places it separately.
    auto* reset = add<MenuButton>("reset_button", tr("默认按键"), "RESET", lf::palette::gold);
    reset->set_size({300, 52});
    reset->button_down.connect(this, [this] {
        // Puts back the controls only; play, language and display settings stay as they are.
        draft_.controls = ControlSettings{};
        keep();
        refresh();
        say(tr("按键已恢复默认"));
    });
    reset_button_ = reset->handle<MenuButton>();
}

void GameplayScreen::build_choices(lf::Panel& panel) {
    add_label(panel, "play_caption", tr("游戏"), {{kColumnRight, 18}, {300, 36}}, 22,
              lf::palette::magenta);
    double y = kRowTop;
    // Each row hands over three functions: the labels, the entry now in force and what picking an
    // entry does. All three must agree on the numbering.
    auto row = [&](const char* caption, std::string name, auto labels, auto current, auto pick) {
        add_choice(panel, y, caption, std::move(name), labels, current, pick);
        y += kChoiceRow;
    };
    row(
        tr("下落时间"), "note_time",
        [] {
            std::vector<std::string> out;
            // Entry 0 stands for 5 steps and entry 35 for 40. The same offset of 5 is used by the
            // two functions below and has to change in all three.
            for (int i = 5; i <= 40; ++i) out.push_back(seconds_text(i * PlayPrefs::kNoteTimeStep));
            return out;
        },
        [this] {
            // Rounded, because the division may land just under a whole number. A time of 12 steps
            // gives entry 7, and picking entry 7 gives 12 steps again.
            return static_cast<int>(
                       std::lround(draft_.play.note_time_s / PlayPrefs::kNoteTimeStep)) -
                   5;
        },
        [this](int i) {
            draft_.play.note_time_s = snap_note_time((i + 5) * PlayPrefs::kNoteTimeStep);
        });
    row(
        tr("判定"), "judgement",
        [] {
            return std::vector<std::string>{tr("标准 · STANDARD"), tr("严格 · STRICT")};
        },
        [this] { return draft_.play.judgement == Judgement::strict ? 1 : 0; },
        [this](int i) {
            draft_.play.judgement = i == 1 ? Judgement::strict : Judgement::standard;
        });
    row(
        tr("语言"), "language",
        [] {
            // Each language by its own name, in either language.
            return std::vector<std::string>{"中文", "English"};  // shown as is
        },
        [this] { return draft_.interface.language == "en" ? 1 : 0; },
        [this](int i) {
            draft_.interface.language = i == 1 ? "en" : "zh";
            // Every text of the page is in the other language now: built again, same row.
            focus_after_rebuild = "language";
            // step_choice goes on to keep and refresh after this returns, so the page has to
            // outlive this call. The new page takes its settings from the world, which gets the
            // new language in that keep.
            if (tree()) tree()->change_screen(screen_id::gameplay);
        });
    row(
        tr("全屏"), "fullscreen",
        [] {
            return std::vector<std::string>{tr("关"), tr("开")};
        },
        [this] { return draft_.display.fullscreen ? 1 : 0; },
        [this](int i) { draft_.display.fullscreen = i == 1; });
    row(
        tr("帧率"), "frame_rate",
        [this] {
            // The list depends on draft_: seven entries, or eight when the stored rate is not in
            // kFrameRates. That extra entry disappears once a listed rate is picked.
            std::vector<std::string> out{tr("垂直同步")};
            for (int f : kFrameRates) out.push_back(std::to_string(f));
            // A rate set by hand in config.ini stays on offer.
            if (std::find(std::begin(kFrameRates), std::end(kFrameRates), draft_.display.fps) ==
                std::end(kFrameRates))
                out.push_back(std::to_string(draft_.display.fps));
            return out;
        },
        [this] {
            if (draft_.display.vsync) return 0;
            // For a rate not in the table the search ends at its end, which gives 1 + 6 = 7,
            // exactly the extra entry added to the labels.
            const auto* at =
                std::find(std::begin(kFrameRates), std::end(kFrameRates), draft_.display.fps);
            return 1 + static_cast<int>(at - std::begin(kFrameRates));
        },
        [this](int i) {
            draft_.display.vsync = i == 0;
            // Vertical sync and the extra entry leave fps alone, so the stored rate survives
            // switching vertical sync on and off again.
            if (i >= 1 && i <= static_cast<int>(std::size(kFrameRates)))
                draft_.display.fps = kFrameRates[i - 1];
        });
    row(
        tr("时间条"), "timing_meter",
        [] {
            return std::vector<std::string>{tr("关"), tr("开")};
        },
        [this] { return draft_.display.timing_meter ? 1 : 0; },
        [this](int i) { draft_.display.timing_meter = i == 1; });
}

void GameplayScreen::add_choice(lf::Panel& panel, double y, const char* caption, std::string name,
                                std::function<std::vector<std::string>()> labels,
                                std::function<int()> current, std::function<void(int)> pick) {
    add_label(panel, name + "_caption", caption, {{kColumnRight, y}, {200, kChoiceSize.y}}, 19,
              lf::palette::text);
    auto* button = panel.add<PageButton>(name, "", lf::palette::magenta);
    button->set_rect({{kPanelSize.x - 30 - kChoiceSize.x, y}, kChoiceSize});
    // name is moved here, after the caption and the button have used it.
    choices_.push_back({std::move(name), button->handle<PageButton>(), std::move(labels),
                        std::move(current), std::move(pick)});
    // An index, because later calls add to choices_ and may move its elements, which would leave a
    // captured reference dangling.
    const std::size_t i = choices_.size() - 1;
    // Enter, a click and the wheel step forward; the arrows left and right step either way.
    button->button_down.connect(this, [this, i] { step_choice(choices_[i], 1); });
    button->on_key = [this, i](const lf::InputEvent& e) {
        const int by = e.has_action(lf::action::ui_left)    ? -1
                       : e.has_action(lf::action::ui_right) ? 1
                                                            : 0;
        // Other keys go on to the button, so Enter still presses it.
        if (by == 0) return false;
        // The release is taken as well but does not step. Repeats are not filtered out, so holding
        // an arrow can go on stepping.
        if (e.pressed) step_choice(choices_[i], by);
        return true;
    };
    button->on_wheel = [this, i](double steps) {
        // The sign alone counts: a turn of 3 moves one entry.
        step_choice(choices_[i], steps > 0 ? 1 : -1);
        return true;
    };
}

void GameplayScreen::step_choice(Choice& c, int by) {
    // Asked for afresh each time, since the frame rate list can change its length with the draft.
    const auto labels = c.labels();
    if (labels.empty()) return;
    const int n = static_cast<int>(labels.size());
    // A stored value may lie outside the list, such as a note time under 5 steps, which gives a
    // negative entry.
    int at = std::clamp(c.current(), 0, n - 1);
    // The note speed stops at its ends; the short lists go round.
    if (c.name == "note_time")
        at = std::clamp(at + by, 0, n - 1);
    else
        at = ((at + by) % n + n) % n;
    // pick changes draft_ only; keep then passes it on and refresh shows it, so both have to
    // follow.
    c.pick(at);
    keep();
    refresh();
}

void GameplayScreen::refresh() {
    for (Slot& s : slots_) {
        PageButton* b = s.button.get();
        if (!b) continue;
        // Stays for a slot beyond the end of its list, which means nothing is bound there.
        std::string text = "—";
        if (s.pad) {
            const auto& pads =
                s.binding == Binding::left ? draft_.controls.pad_left : draft_.controls.pad_right;
            if (s.index < pads.size()) text = lf::pad_label(pads[s.index]);
        } else {
            const auto& keys = draft_.controls.keys(s.binding);
            if (s.index < keys.size()) text = lf::key_label(keys[s.index]);
        }
        // Comes after the lookup, so a listening slot shows the dots in place of its binding.
        if (b->listening) text = "…";
        b->set_caption(text);
    }
    for (Choice& c : choices_) {
        PageButton* b = c.button.get();
        const auto labels = c.labels();
        if (!b || labels.empty()) continue;
        const int at = std::clamp(c.current(), 0, static_cast<int>(labels.size()) - 1);
        b->set_caption("‹   " + labels[at] + "   ›");
    }
}

void GameplayScreen::listen(Slot& s) {
    // Clears every slot first, so at most one listens at a time.
    for (Slot& other : slots_)
        if (PageButton* b = other.button.get()) b->listening = false;
    if (PageButton* b = s.button.get()) b->listening = true;
    refresh();
    say(s.pad ? tr("按下手柄按钮 · Backspace 清除 · Esc 取消")
              : tr("按下一个键 · Backspace 清除 · Esc 取消"));
}

// Returns true when the event is used up. A slot that is not listening returns false, so the event
// goes on to the button and Enter can open the slot.
bool GameplayScreen::take_key(Slot& s, const lf::InputEvent& e) {
    PageButton* button = s.button.get();
    if (!button || !button->listening) return false;
    // The release of the key that opened the slot, and repeats, finish nothing.
    if (!e.pressed) return false;
    // Swallowed, so that holding Enter after opening a slot neither binds it nor presses the
    // button again.
    if (e.echo) return true;
    // Includes a refresh, so draft_ must hold the new controls before this is called or the
    // captions would show the old ones.
    auto stop = [&] {
        button->listening = false;
        refresh();
    };
    // Tested before the kind of slot matters, so Escape on the keyboard cancels a pad slot too.
    if (e.type == lf::InputType::Key && e.key == lf::key::Escape) {
        stop();
        say("");
        return true;
    }
    // Edited as a copy: each refusal below returns with draft_ untouched.
    ControlSettings next = draft_.controls;
    if (e.type == lf::InputType::Key && e.key == lf::key::Backspace) {
        // A lane keeps at least one key, the retry key its only one.
        auto& list = s.pad ? (s.binding == Binding::left ? next.pad_left : next.pad_right)
                           : next.keys(s.binding);
        // Clearing an empty slot removes nothing but still ends the listening.
        if (s.index < list.size()) {
            // Pad lists are exempt and may become empty.
            if (!s.pad && list.size() == 1) {
                stop();
                say(trf("{}需要至少一个键", {binding_caption(s.binding)}), true);
                return true;
            }
            // Later bindings move up: clearing the second of A, S, D leaves A, D, and the third
            // slot then shows as empty.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(s.index));
        }
        draft_.controls = next;
        stop();
        keep();
        say("");
        return true;
    }
    if (!s.pad && e.type == lf::InputType::Key) {
        if (key_reserved(e.key)) {
            stop();
            say(trf("{} 不能绑定", {lf::key_label(e.key)}), true);
            return true;
        }
        auto& keys = next.keys(s.binding);
        const auto owner = next.key_owner(e.key);
        // Pressing the key this slot already holds is accepted and changes nothing; an owned key
        // is refused in any other slot.
        const bool here = s.index < keys.size() && keys[s.index] == e.key;
        if (owner && !here) {
            stop();
            say(trf("{} 已用于{}", {lf::key_label(e.key), binding_caption(*owner)}), true);
            return true;
        }
        // The list has no gaps: with one key bound, a key given to the third slot is appended and
        // shows in the second.
        if (s.index < keys.size())
            keys[s.index] = e.key;
        else
            keys.push_back(e.key);
    } else if (s.pad && e.type == lf::InputType::GamepadButton) {
        // The same rules as for keys, without a check for reserved buttons.
        auto& pads = s.binding == Binding::left ? next.pad_left : next.pad_right;
        const auto owner = next.pad_owner(e.button);
        const bool here = s.index < pads.size() && pads[s.index] == e.button;
        if (owner && !here) {
            stop();
            say(trf("{} 已用于{}", {lf::pad_label(e.button), binding_caption(*owner)}), true);
            return true;
        }
        if (s.index < pads.size())
            pads[s.index] = e.button;
        else
            pads.push_back(e.button);
    } else {
        // A key for a button slot or the other way round: still waiting.
        return true;
    }
    draft_.controls = next;
    stop();
    keep();
    say("");
    return true;
}

void GameplayScreen::keep() {
    if (auto* world = WorldScr::of(this)) world->change_settings(draft_);
    // Runs even without a world, so the language of the texts still follows the draft.
    set_language(draft_.interface.language);
}

void GameplayScreen::say(const std::string& text, bool fault) {
    if (lf::Label* m = message_.get()) {
        m->set_text(text);
        // Set on each call, so a plain message after a fault goes back to the dim colour.
        m->style().color = fault ? lf::palette::magenta : lf::palette::text_dim;
    }
}

// Needs the message label, so it may be called only after on_enter.
const std::string& GameplayScreen::message() const {
    return message_->text();
}

// Null when no slot matches, as for a pad slot of the retry binding.
PageButton* GameplayScreen::slot(Binding b, bool pad, std::size_t i) const {
    for (const Slot& s : slots_)
        if (s.binding == b && s.pad == pad && s.index == i) return s.button.get();
    return nullptr;
}

// Names are those given in build_choices; on_enter uses this to find the row to focus.
PageButton* GameplayScreen::choice(const std::string& name) const {
    for (const Choice& c : choices_)
        if (c.name == name) return c.button.get();
    return nullptr;
}

void GameplayScreen::lay_out() {
    const Vec2 v = tree()->service<lf::Canvas>().visible_size();
    set_size(v);
    backdrop_->set_size(v);
    // A window narrower than the panel (the 960-unit safe area of a 4:3 window) shows it smaller.
    const double k = std::min(1.0, (v.x - 32) / kPanelSize.x);
    const Vec2 panel_size = kPanelSize * k;
    const double block = kScreenHeaderHeight + panel_size.y + 44 + kBackSize.y;
    // The block sits 16 units above the middle, but its top stays at least 24 from the window's
    // edge. Rounding keeps it on whole units.
    const double top = std::max(24.0, std::round((v.y - block) * 0.5 - 16));
    header_->set_position({std::round((v.x - kScreenHeaderWidth) * 0.5), top});
    const Vec2 at{std::round((v.x - panel_size.x) * 0.5), top + kScreenHeaderHeight};
    panel_->set_scale({k, k});
    panel_->set_position(at);
    // The offset is in panel units and so is scaled by hand: (170, 258) becomes (136, 206.4) at
    // 0.8. The button keeps its full size.
    reset_button_->set_position(at + Vec2{170, kRowTop + 3 * kKeyRow + 4} * k);
    // Ends 38 units under the panel, clear of the back button, which starts at 44.
    message_->set_rect({{0, at.y + panel_size.y + 6}, {v.x, 32}});
    back_button_->set_position({std::round((v.x - kBackSize.x) * 0.5), at.y + panel_size.y + 44});
    hint_->set_rect({{0, v.y - 40}, {v.x, 30}});
}

void GameplayScreen::_on_back_button_down() {
    tree()->change_screen(screen_id::options);
}

void GameplayScreen::input(lf::InputEvent& e) {
    if (e.is_action_pressed(lf::action::ui_cancel)) {
        // Marked as handled before leaving, so that the same key press can be seen as used.
        e.handled = true;
        _on_back_button_down();
    }
}

}  // namespace lanefall
