#include "game/screens/song_list_screen.hpp"

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/canvas/sprite.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_map.hpp"
#include "engine/platform/paths.hpp"
#include "engine/ui/button.hpp"
#include "game/catalogue/catalogue.hpp"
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

SongListScreen::SongListScreen(const lf::Assets& assets, const Catalogue& catalogue,
                               std::string stage)
    : lf::Container("song_list"),
      assets_(assets),
      catalogue_(catalogue),
      stage_(std::move(stage)) {}

void SongListScreen::on_enter() {
    const Vec2 visible = tree()->service<lf::Canvas>().visible_size();
    set_size(visible);
    add<lf::ColorRect>("backdrop", visible, lf::palette::night);

    auto* world = WorldScr::of(this);
    if (stage_.empty()) {
        if (world) world->load_game();
        build_start();
        if (auto* sm = SoundManager::of(this)) sm->setup_ui_sounds(this);
    } else {
        build_stage();
        if (auto* sm = SoundManager::of(this)) sm->setup_ui_sounds(this);
        if (auto* layer = ZhuanchangWorld::of(this)) layer->play_show();
    }
    if (!buttons_.empty()) buttons_.front()->grab_focus();
}

void SongListScreen::build_start() {
    const Catalogue& cat = catalogue_;
    add_label(*this, "title", "Lanefall", {{90, 70}, {800, 110}}, 88, lf::palette::text,
              lf::HAlign::Left, kShadow);
    add_label(*this, "subtitle", "双轨节奏 · 选择专辑", {{96, 170}, {800, 40}}, 26,
              lf::palette::text_dim, lf::HAlign::Left, kShadow);

    double x = 90;
    for (const AlbumEntry& album : cat.albums) {
        auto* card = add<lf::Button>("album_" + std::to_string(buttons_.size()), "");
        card->set_rect({{x, 250}, {520, 330}});
        card->set_focus_mode(lf::FocusMode::All);
        if (assets_.exists(album.picture)) {
            auto* pic = card->add<lf::Sprite>("picture", assets_.texture(album.picture));
            pic->set_position({10, 10});
            pic->set_size({500, 250});
        }
        add_label(*card, "name", album.title, {{20, 266}, {480, 50}}, 30, lf::palette::text,
                  lf::HAlign::Left, kShadow);
        const std::string target = album.stage;
        card->button_down.connect(this, [this, target] {
            if (auto* layer = ZhuanchangWorld::of(this)) layer->play_bleak(target);
        });
        buttons_.push_back(card);
        x += 560;
    }
    auto* options = add<lf::Button>("options_button", "设置");
    options->set_rect({{90, 620}, {200, 60}});
    options->set_focus_mode(lf::FocusMode::All);
    options->button_down.connect(this, [this] {
        if (auto* layer = ZhuanchangWorld::of(this)) layer->play_bleak(screen_id::options);
    });
    buttons_.push_back(options);
    auto* quit = add<lf::Button>("quit_button", "退出");
    quit->set_rect({{310, 620}, {200, 60}});
    quit->set_focus_mode(lf::FocusMode::All);
    quit->button_down.connect(this, [this] { tree()->quit(); });
    buttons_.push_back(quit);
}

void SongListScreen::build_stage() {
    const Catalogue& cat = catalogue_;
    const AlbumEntry* album = cat.find_album(stage_);
    if (album && assets_.exists(album->picture)) {
        auto* pic = add<lf::Sprite>("background", assets_.texture(album->picture));
        pic->set_size(size());
        pic->set_modulate(Color(0.35f, 0.35f, 0.45f, 1.0f));
    }
    add_label(*this, "title", album ? album->title : stage_, {{70, 28}, {900, 60}}, 40,
              lf::palette::text, lf::HAlign::Left, kShadow);

    auto* world = WorldScr::of(this);
    const std::vector<const SongEntry*> songs = cat.songs_of(stage_);
    const std::size_t per_column = (songs.size() + 1) / 2;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const SongEntry& song = *songs[i];
        // Each song bootstraps its records, as its card would.
        std::string best = "0", combo = "0";
        if (world) {
            best = bootstrap_record(world->max_score, song.music_name, best);
            combo = bootstrap_record(world->high_hited, song.music_name, combo);
        }
        const double x = 70 + (i / per_column) * 580.0;
        const double y = 110 + (i % per_column) * 96.0;
        auto* b = add<lf::Button>("song_" + std::to_string(i), "");
        b->set_rect({{x, y}, {550, 84}});
        b->set_focus_mode(lf::FocusMode::All);
        add_label(*b, "name", song.music_name, {{22, 8}, {506, 40}}, 26, lf::palette::text,
                  lf::HAlign::Left, kShadow);
        add_label(*b, "composer", song.composer, {{22, 46}, {300, 30}}, 18, lf::palette::text_dim,
                  lf::HAlign::Left, kShadow);
        add_label(*b, "best", "最佳 " + best + " · 连击 " + combo, {{300, 46}, {228, 30}}, 18,
                  lf::palette::gold, lf::HAlign::Right, kShadow);
        const SongEntry* entry = songs[i];
        b->button_down.connect(this, [this, entry] { open_song(*entry); });
        buttons_.push_back(b);
    }
    auto* back = add<lf::Button>("back_button", "返回");
    back->set_rect({{size().x - 70 - 160, 26}, {160, 56}});
    back->set_focus_mode(lf::FocusMode::All);
    back->button_down.connect(this, &SongListScreen::_on_back_button_down);
    buttons_.push_back(back);
}

void SongListScreen::open_song(const SongEntry& song) {
    if (song.opening == Opening::direct) {
        tree()->change_screen(song.play_screen);
    } else if (auto* layer = ZhuanchangWorld::of(this)) {
        layer->play_bleak(song.play_screen);
    }
}

void SongListScreen::_on_back_button_down() {
    tree()->change_screen(screen_id::start);
}

void SongListScreen::input(lf::InputEvent& e) {
    if (!stage_.empty() && e.is_action_pressed(lf::action::ui_cancel)) {
        e.handled = true;
        _on_back_button_down();
    }
}

}  // namespace lanefall
