/*
 * Puts the player's library on screen as an album card and as a stage of song cards. Both poll the
 * library in update(): the card compares its caption with the last one written, the stage compares
 * a revision number and adds cards for songs it has not shown. Entering either one asks for a
 * rescan. Opening a song card first checks its file against the library, and with no songs the
 * album card opens the songs folder instead.
 */
#include "game/selection/own_music.hpp"
#include "game/lang/lang.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>

#include "engine/audio/sndfile_stream.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/log/log.hpp"
#include "game/selection/card_media.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

extern char** environ;

namespace lanefall {

namespace own_text {

std::string song_count(std::size_t n) {
    return trf("{} 首", {std::to_string(n)});
}
std::string analysing(int done, int total) {
    return trf("分析中 {}/{}", {std::to_string(done), std::to_string(total)});
}
std::string put_files_here(const std::string& folder) {
    return trf("把音乐放进 {}", {folder});
}
std::string stage_subtitle(std::size_t n) {
    return trf("{} 首 · 选一首歌开始", {std::to_string(n)});
}
std::string difficulty(charting::Difficulty d) {
    switch (d) {
        case charting::Difficulty::easy:
            return tr("难度 · 简单");
        case charting::Difficulty::normal:
            return tr("难度 · 普通");
        case charting::Difficulty::hard:
            return tr("难度 · 困难");
    }
    // A value outside the three cases gets the bare word.
    return tr("难度");
}

}  // namespace own_text

namespace {

constexpr const char* kHint = N_("← → 选择   ·   ↑ ↓ 难度   ·   Enter 打开   ·   Esc 返回");
constexpr double kBarHeight = 0.36;
constexpr std::size_t kRoundFrom = 6;
constexpr std::size_t kCardsPerFrame = 32;
const lf::Color kAccent = lf::Color::hex(0xB98CFF);

// The home folder written as "~", so the path fits on a card.
std::string shown_path(const std::filesystem::path& p) {
    const char* home = std::getenv("HOME");
    const std::string s = p.string();
    // An empty HOME would match as a prefix of every path, so it is ruled out along with an unset
    // one.
    if (home && *home && s.rfind(home, 0) == 0) return "~" + s.substr(std::string(home).size());
    return s;
}

// A failed lookup becomes an empty path, so the exception does not leave the stage's constructor.
std::filesystem::path file_of(const lf::Assets& assets, const std::string& relative) {
    try {
        return assets.path(relative);
    } catch (const lf::AssetError&) {
        return {};
    }
}

// A song card that makes sure, as it opens, that its file is still the one analysed.
class OwnSongCard : public card_music_show {
  public:
    OwnSongCard(Library& library, const OwnSong& song, lf::TextureRef outer, lf::TextureRef inner,
                const CardLook& look, std::shared_ptr<const std::vector<bool>> outer_art,
                std::shared_ptr<const std::vector<bool>> inner_art)
        : card_music_show(song.entry(), nullptr,
                          lf::SndfileStream::deferred(song.music, song.stream_known(true)),
                          std::move(outer), std::move(inner), look, std::move(outer_art),
                          std::move(inner_art)),
          library_(library),
          song_(song) {}

    void open() override {
        // Looked up again by play screen, since the library may have dropped or replaced the entry
        // after this card was built; null means it is gone.
        const OwnSong* now = library_.find_by_play_screen(song_.play_screen);
        if (!now || !Library::unchanged(*now)) {
            // Changed or gone since its scan: analysed again (or dropped), never played half.
            lf::log_info("own song %s changed since its scan; scanning it again",
                         song_.music.c_str());
            library_.forget(song_.play_screen);
            return;
        }
        card_music_show::open();
    }

  private:
    Library& library_;
    // A copy, so the key and the file path stay usable after the library lets go of its own entry.
    OwnSong song_;
};

}  // namespace

// True means only that xdg-open was started, not that a window appeared: its exit status is not
// looked at.
bool open_in_file_manager(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error_code overload keeps a failure from throwing; xdg-open is tried either way.
    std::filesystem::create_directories(folder, ec);
    // No shell: the path is one argument whatever it holds.
    std::string path = folder.string();
    // posix_spawnp takes non-const char pointers, hence the array here and path.data() below; the
    // list must end in a null pointer.
    char prog[] = "xdg-open";
    char* argv[] = {prog, path.data(), nullptr};
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard output and error to /dev/null, so its messages do not mix with
    // the game's.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Searches PATH for the program and returns the error number itself, 0 on success, rather than
    // setting errno.
    const int rc = posix_spawnp(&pid, prog, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        lf::log_error("cannot start xdg-open to show %s", path.c_str());
        return false;
    }
    // Reaped on a thread of its own, so no zombie stays and the game never waits.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    lf::log_info("opened %s in the file manager", path.c_str());
    return true;
}

MyMusicCard::MyMusicCard(Library& library, const CardLook& look,
                         std::shared_ptr<const lf::AudioStream> preview)
    : basic_card("album_mine", nullptr, std::move(preview), look, screen_id::stage_mine),
      library_(library) {}

void MyMusicCard::on_enter() {
    basic_card::on_enter();
    // New and changed files are looked for whenever the album screen opens.
    library_.rescan();
}

// The order of the tests decides: with 3 of 12 analysed the progress shows even if songs are
// ready, then comes the count, then the search, and the folder only when nothing is found or under
// way.
std::string MyMusicCard::caption() const {
    const Library::Progress p = library_.progress();
    if (p.total > p.done) return own_text::analysing(p.done, p.total);
    if (!library_.songs().empty()) return own_text::song_count(library_.songs().size());
    if (p.listing) return tr(own_text::looking);
    return own_text::put_files_here(shown_path(library_.songs_folder()));
}

void MyMusicCard::update(double dt) {
    basic_card::update(dt);
    const std::string now = caption();
    // The caption is rebuilt every frame, but the label is looked up and written only when the
    // text differs.
    if (now == shown_) return;
    shown_ = now;
    if (auto* l = dynamic_cast<lf::Label*>(find_descendant("subtitle"))) l->set_text(now);
}

void MyMusicCard::open() {
    if (!library_.songs().empty()) {
        basic_card::open();
        return;
    }
    open_in_file_manager(library_.songs_folder());
}

OwnStage::OwnStage(Library& library, const lf::Assets& assets, CardMedia& media)
    : card_basic_music("own_stage", media,
                       StageText{tr(own_text::album_title),
                                 own_text::stage_subtitle(library.songs().size()), tr(kHint)}),
      library_(library) {
    CarouselContainer& c = *carousel_container;
    c.warparound_height = 34;
    ring_outer_ = media.picture(file_of(assets, content::ui_picture("ring_outer")));
    ring_inner_ = media.picture(file_of(assets, content::ui_picture("ring_inner")));
    outer_art_ = media.ring_art(ring_outer_);
    inner_art_ = media.ring_art(ring_inner_);
    // Comes after the rings and their art, which every card built here takes. Since revision_
    // starts at its largest value, the first update() looks for songs again.
    add_new_songs();

    auto* overlay = find_as<lf::CanvasLayer>("overlay");
    // Without an overlay layer the button hangs on the stage itself.
    auto* button = (overlay ? static_cast<lf::Node*>(overlay) : this)
                       ->add<lf::Button>("difficulty", own_text::difficulty(library.difficulty()));
    button->set_size({168, 40});
    button->caption_style().size = 18;
    // The button takes no focus; from the keyboard, input() steps the difficulty instead.
    button->set_focus_mode(lf::FocusMode::None);
    button->button_down.connect(this, [this] { step_difficulty(1); });
    difficulty_ = button->handle<lf::Button>();
}

void OwnStage::add_new_songs() {
    const auto& songs = library_.songs();
    std::vector<std::filesystem::path> files;
    // Points into the library's own entries, so it is used only within this call. files[i] is the
    // picture of fresh[i].
    std::vector<const OwnSong*> fresh;
    // A few a frame: a library of thousands fills the carousel over a second or so without one
    // long frame, the first cards (those in view) first.
    for (const auto& s : songs) {
        if (fresh.size() == kCardsPerFrame) break;
        if (!shown_.contains(s->play_screen)) {
            fresh.push_back(s.get());
            files.push_back(s->picture);
        }
    }
    // A full batch may leave songs over, so update() calls again: 70 new songs come as 32, 32 and
    // 6. With exactly 32, one more call finds none and clears the flag.
    more_ = fresh.size() == kCardsPerFrame;
    if (fresh.empty()) return;
    // The first cards of all need the panel and preview brought up to date, which update() does
    // later.
    if (shown_.empty()) refresh_info_ = true;
    CardLook look;
    look.accent = kAccent;
    look.bar_height = kBarHeight;
    media().start_card_pictures(files, look.size);
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        auto card = std::make_unique<OwnSongCard>(library_, *fresh[i], ring_outer_, ring_inner_,
                                                  look, outer_art_, inner_art_);
        // Named before its key is inserted, so the numbers start at card_0 and run on from batch
        // to batch.
        card->set_name("card_" + std::to_string(shown_.size()));
        shown_.insert(fresh[i]->play_screen);
        add_card_awaiting(std::move(card), files[i]);
    }
    if (auto* l = find_as<lf::Label>("subtitle"))
        l->set_text(own_text::stage_subtitle(shown_.size()));
    // A few songs stand in a row; more go round, the neighbours about 420 units to each side
    // whatever their number.
    CarouselContainer& c = *carousel_container;
    c.wraparound_enable = shown_.size() >= kRoundFrom;
    const double r = std::max(1.0, (static_cast<double>(shown_.size()) - 1) / 2);
    // ellipse_point() puts a neighbour at angle pi / r, and dividing by that sine cancels it: 11
    // songs give r = 5 and a radius of about 715, so x is 420. The floor of 2 keeps the sine away
    // from zero at r = 1.
    c.warparound_radius = 420.0 / std::sin(std::numbers::pi / std::max(2.0, r));
}

void OwnStage::on_enter() {
    card_basic_music::on_enter();
    // Reached straight (a later visit, or --screen): files changed meanwhile are found here too.
    library_.rescan();
}

void OwnStage::update(double dt) {
    // more_ keeps the batches coming while the revision stands still.
    if (library_.revision() != revision_ || more_) {
        revision_ = library_.revision();
        add_new_songs();
    }
    card_basic_music::update(dt);
    // The first songs came after entry: the panel, the background and the preview follow them.
    if (refresh_info_ && current_select_card.get()) {
        refresh_info_ = false;
        give_label();
        change_label();
        if (!change_photo->is_playing()) change_photo->play("change");
        if (auto* t = music_prepare.get()) t->start();
    }
    // No song (yet, or any longer): the panel says where songs come from.
    if (shown_.empty())
        if (auto* l = music_label.get()) {
            const std::string where = own_text::put_files_here(shown_path(library_.songs_folder()));
            if (l->text() != where) l->set_text(where);
        }
}

// The enum's value serves as the index into kDifficulties, so the two must keep the same order.
// Adding n before the remainder keeps a step down from going negative: with n = 3, 0 goes to (0 -
// 1 + 3) % 3 = 2.
void OwnStage::step_difficulty(int by) {
    const int n = static_cast<int>(charting::kDifficulties.size());
    const int now = static_cast<int>(library_.difficulty());
    library_.set_difficulty(charting::kDifficulties[static_cast<std::size_t>((now + by + n) % n)]);
    if (auto* b = difficulty_.get()) b->set_caption(own_text::difficulty(library_.difficulty()));
}

// Up and down are marked handled and return before the base class sees them; everything else goes
// on to it.
void OwnStage::input(lf::InputEvent& e) {
    if (e.is_action_pressed(lf::action::ui_up)) {
        e.handled = true;
        step_difficulty(1);
        return;
    }
    if (e.is_action_pressed(lf::action::ui_down)) {
        e.handled = true;
        step_difficulty(-1);
        return;
    }
    card_basic_music::input(e);
}

// Runs the base placement first and reads the panel as that leaves it. The button's right edge
// meets the panel's, 8 units above it: a panel at (100, 500), 400 wide, puts the 168 by 40 button
// at (332, 452).
void OwnStage::place(lf::Vec2 visible) {
    card_basic_music::place(visible);
    if (auto* b = difficulty_.get())
        if (lf::Panel* p = informtion_panel.get())
            b->set_position(
                {p->position().x + p->size().x - b->size().x, p->position().y - b->size().y - 8});
}

void OwnStage::back_action() {
    // Without a transition layer, going back does nothing.
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_bleak(screen_id::albums);
}

}  // namespace lanefall
