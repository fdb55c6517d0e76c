/*
 * Builds the album screen and the song stage of one album from the catalogue. Each constructor
 * tunes its carousel, starts the card pictures as one batch, then adds cards that wait for them.
 * Cards and pictures are paired by position, so the static picture_files() functions must list
 * files in the same order as the loops that add the cards. Being static, these can also run before
 * a screen exists.
 */
#include "game/selection/selection_screens.hpp"
#include "game/lang/lang.hpp"

#include <cmath>
#include <numbers>

#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "game/replay/run_texts.hpp"
#include "game/selection/card_media.hpp"
#include "game/selection/own_music.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

namespace {

constexpr const char* kHint = N_("← → 选择   ·   Enter 打开   ·   Esc 返回");
// A song stage adds the rate and the replay.
std::string song_hint() {
    // The rate's label is translated on its own and fills the placeholder, so the hint uses the
    // same wording as run_text.
    return trf("← → 选择   ·   ↑ ↓ {}   ·   Enter 打开   ·   R 回放   ·   Esc 返回",
               {tr(run_text::kRate)});
}
// The bars' height factor: a preview at full level reaches about a third of the card.
constexpr double kBarHeight = 0.36;

// A failed lookup becomes an empty path instead of an exception, so the picture lists keep one
// entry per card and their positions still match.
std::filesystem::path file_of(const lf::Assets& assets, const std::string& relative) {
    try {
        return assets.path(relative);
    } catch (const lf::AssetError&) {
        return {};
    }
}

}  // namespace

// The catalogue's first album gets cyan and every other stage, even an unknown one, the warm
// colour. An empty catalogue gives cyan.
lf::Color album_accent(const Catalogue& catalogue, const std::string& stage) {
    const bool warm = !catalogue.albums.empty() && catalogue.albums.front().stage != stage;
    return warm ? lf::Color::hex(0xFFB35C) : lf::palette::cyan;
}

AlbumScreen::AlbumScreen(const Catalogue& catalogue, const lf::Assets& assets, CardMedia& media,
                         Library* library)
    : wutai("album_screen", media,
            {tr("选择专辑"),
             library ? tr("两张专辑 · 22 首原创曲目 · 还有你自己的音乐")
                     : tr("两张专辑 · 22 首原创曲目"),
             tr(kHint)}) {
    CarouselContainer& c = *carousel_container;
    // Negative, so each card's left edge lies 60 units inside the one before. With the strengths
    // below, a direct neighbour settles toward opacity 0.55 and scale 0.78.
    c.spacing = -60;
    c.opacity_strength = 0.45;
    c.scale_strength = 0.22;
    // Started as the fade to this screen began, as a rule; what is not decoded yet arrives while
    // the screen runs, each card standing in plain until its picture comes.
    const std::vector<std::filesystem::path> files = picture_files(catalogue, assets, library);
    media.start_card_pictures(files, kCardSize);
    for (std::size_t i = 0; i < catalogue.albums.size(); ++i) {
        const AlbumEntry& album = catalogue.albums[i];
        CardLook look;
        look.size = kCardSize;
        look.title = album.title;
        look.subtitle = trf("{} 首", {std::to_string(catalogue.songs_of(album.stage).size())});
        look.accent = album_accent(catalogue, album.stage);
        look.bar_height = kBarHeight;
        // Built with no picture; files[i] is the one it waits for.
        add_card_awaiting(std::make_unique<basic_card>(
                              "album_" + std::to_string(i), nullptr,
                              media.preview(file_of(assets, album.preview)), look, album.stage),
                          files[i]);
    }
    if (library) {
        CardLook look;
        look.size = kCardSize;
        look.title = tr(own_text::album_title);
        look.subtitle = " ";  // the card writes its own, as the library moves
        look.accent = lf::Color::hex(0xB98CFF);
        look.bar_height = kBarHeight;
        add_card_awaiting(std::make_unique<MyMusicCard>(*library, look, nullptr), files.back());
    }
}

std::vector<std::filesystem::path> AlbumScreen::picture_files(const Catalogue& catalogue,
                                                              const lf::Assets& assets,
                                                              const Library* library) {
    std::vector<std::filesystem::path> files;
    for (const AlbumEntry& album : catalogue.albums)
        files.push_back(file_of(assets, album.picture));
    // Stays last and under the same condition as the constructor's own card, which takes it with
    // files.back().
    if (library) files.push_back(library->album_picture());
    return files;
}

void AlbumScreen::back_action() {
    if (lf::SceneTree* t = tree()) t->change_screen(screen_id::start);
}

AlbumStage::AlbumStage(const Catalogue& catalogue, const lf::Assets& assets, CardMedia& media,
                       const std::string& stage)
    : card_basic_music("album_stage", media,
                       [&] {
                           // Runs while the base class is being built, before stage_ exists, so it
                           // reads the constructor's parameter. A stage the catalogue does not
                           // know shows its id as the title.
                           const AlbumEntry* album = catalogue.find_album(stage);
                           return StageText{album ? album->title : stage,
                                            trf("{} 首 · 选一首歌开始",
                                                {std::to_string(catalogue.songs_of(stage).size())}),
                                            song_hint()};
                       }()),
      stage_(stage) {
    set_catalogue(&catalogue);
    const std::vector<const SongEntry*> songs = catalogue.songs_of(stage);
    CarouselContainer& c = *carousel_container;
    c.wraparound_enable = true;
    // The neighbours stand about 420 units to each side whatever the album's size.
    const double r = std::max(1.0, (static_cast<double>(songs.size()) - 1) / 2);
    // Undoes the sine in ellipse_point(), where a neighbour stands at angle pi / r: 9 songs give r
    // = 4 and a radius of about 594, and 594 * sin(pi / 4) is 420.
    c.warparound_radius = 420.0 / std::sin(std::numbers::pi / r);
    c.warparound_height = 34;
    const lf::TextureRef outer = media.picture(file_of(assets, content::ui_picture("ring_outer")));
    const lf::TextureRef inner = media.picture(file_of(assets, content::ui_picture("ring_inner")));
    // The cells with art are found from the pictures as loaded, while the cards draw the
    // ring_texture() results. One set of each is shared by all the cards.
    const auto outer_art = media.ring_art(outer), inner_art = media.ring_art(inner);
    const lf::TextureRef outer_sharp = media.ring_texture(outer);
    const lf::TextureRef inner_sharp = media.ring_texture(inner);
    CardLook look;
    look.accent = album_accent(catalogue, stage);
    look.bar_height = kBarHeight;
    // Started as the fade to this stage began, as a rule; what is not decoded yet arrives while
    // the stage runs, each card standing in plain until its picture comes.
    const std::vector<std::filesystem::path> files = picture_files(catalogue, assets, stage);
    // look.size is left at CardLook's default, 448 by 252, so the pictures are asked for at the
    // size the cards are given.
    media.start_card_pictures(files, look.size);
    for (std::size_t i = 0; i < songs.size(); ++i) {
        auto card = std::make_unique<card_music_show>(
            *songs[i], nullptr, media.preview(file_of(assets, songs[i]->preview)), outer_sharp,
            inner_sharp, look, outer_art, inner_art);
        card->set_name("card_" + std::to_string(i));
        add_card_awaiting(std::move(card), files[i]);
    }
}

std::vector<std::filesystem::path> AlbumStage::picture_files(const Catalogue& catalogue,
                                                             const lf::Assets& assets,
                                                             const std::string& stage) {
    // One entry per song in songs_of() order, empty paths included, so files[i] belongs to
    // songs[i] in the constructor.
    std::vector<std::filesystem::path> files;
    for (const SongEntry* song : catalogue.songs_of(stage))
        files.push_back(file_of(assets, song->picture));
    return files;
}

void AlbumStage::back_action() {
    // Goes back through the transition layer, and does nothing when there is none.
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_bleak(screen_id::albums);
}

}  // namespace lanefall
