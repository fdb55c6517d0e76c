/*
 * Fills the window with a night-coloured menu when the screen enters the tree, its labels and
 * buttons at fixed canvas positions. Two buttons pass a screen id to the transition layer, while
 * quit ends the tree directly. `buttons_` keeps creation order, which also decides the first
 * focus.
 */
#include "game/screens/song_list_screen.hpp"

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/button.hpp"
#include "game/records/world_scr.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

namespace {

// Text over pictures gets a soft shadow.
constexpr Color kShadow{0, 0, 0, 0.5f};

}  // namespace

SongListScreen::SongListScreen() : lf::Container("song_list") {}

// Building waits until here because the visible size comes from the tree's canvas, out of reach in
// the constructor.
void SongListScreen::on_enter() {
    const Vec2 visible = tree()->service<lf::Canvas>().visible_size();
    set_size(visible);
    add<lf::ColorRect>("backdrop", visible, lf::palette::night);
    if (auto* world = WorldScr::of(this)) world->load_game();
    build_start();
    // Comes after build_start() so the buttons exist when this node is handed over.
    if (auto* sm = SoundManager::of(this)) sm->setup_ui_sounds(this);
    // The front is the start button, pushed first.
    if (!buttons_.empty()) buttons_.front()->grab_focus();
}

void SongListScreen::build_start() {
    add_label(*this, "title", "Lanefall", {{90, 70}, {800, 110}}, 88, lf::palette::text,
              lf::HAlign::Left, kShadow);
    add_label(*this, "subtitle", "双轨节奏", {{96, 170}, {800, 40}}, 26, lf::palette::text_dim,
              lf::HAlign::Left, kShadow);

    auto* start = add<lf::Button>("start_button", "开始");
    start->set_rect({{90, 300}, {420, 90}});
    start->caption_style().size = 40;
    start->set_focus_mode(lf::FocusMode::All);
    start->button_down.connect(this, [this] {
        // Without a transition layer the press does nothing.
        if (auto* layer = ZhuanchangWorld::of(this)) layer->play_bleak(screen_id::albums);
    });
    buttons_.push_back(start);
    auto* options = add<lf::Button>("options_button", "设置");
    options->set_rect({{90, 620}, {200, 60}});
    options->set_focus_mode(lf::FocusMode::All);
    options->button_down.connect(this, [this] {
        if (auto* layer = ZhuanchangWorld::of(this)) layer->play_bleak(screen_id::options);
    });
    buttons_.push_back(options);
    auto* quit = add<lf::Button>("quit_button", "退出");
    // Options spans x 90 to 290, so starting at 310 leaves a 20-unit gap.
    quit->set_rect({{310, 620}, {200, 60}});
    quit->set_focus_mode(lf::FocusMode::All);
    quit->button_down.connect(this, [this] { tree()->quit(); });
    buttons_.push_back(quit);
}

}  // namespace lanefall
