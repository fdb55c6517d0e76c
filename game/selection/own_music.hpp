// The player's own music on the selection screens: the album card "我的音乐 · MY MUSIC" of the
// album screen, and its stage of own songs, which grows as the library's analyses finish.
#pragma once

#include <filesystem>
#include <string>

#include "engine/platform/paths.hpp"
#include "game/lang/lang.hpp"
#include "game/library/library.hpp"
#include "game/selection/wutai.hpp"

namespace lanefall {

// Every text these screens show, in one place.
namespace own_text {
inline constexpr const char* album_title = N_("我的音乐 · MY MUSIC");
std::string song_count(std::size_t n);       // such as 12 首
std::string analysing(int done, int total);  // such as 分析中 3/12
inline constexpr const char* looking = N_("查找中…");
std::string put_files_here(const std::string& folder);  // where to put music
std::string stage_subtitle(std::size_t n);              // such as 12 首 · 选一首歌开始
std::string difficulty(charting::Difficulty d);         // such as 难度 · 普通
inline constexpr const char* difficulty_hint = N_("↑ ↓ 难度");
}  // namespace own_text

// Opens `folder` in the desktop's file manager (xdg-open, the path one argument, no shell).
bool open_in_file_manager(const std::filesystem::path& folder);

// The album screen's third card: its caption follows the library (songs, progress, or where to
// put files); it opens the stage once songs are ready, else the songs folder.
class MyMusicCard : public basic_card {
  public:
    MyMusicCard(Library& library, const CardLook& look,
                std::shared_ptr<const lf::AudioStream> preview);
    void on_enter() override;
    void update(double dt) override;
    void open() override;
    // The caption as it stands.
    std::string caption() const;

  private:
    Library& library_;
    std::string shown_;
};

// The stage of the player's own songs.
class OwnStage : public card_basic_music {
  public:
    OwnStage(Library& library, const lf::Assets& assets, CardMedia& media);
    void on_enter() override;
    void update(double dt) override;
    void input(lf::InputEvent& e) override;

  protected:
    void back_action() override;
    void place(lf::Vec2 visible) override;

  private:
    void add_new_songs();
    void step_difficulty(int by);
    Library& library_;
    std::uint64_t revision_ = ~0ull;
    lf::TextureRef ring_outer_, ring_inner_;
    std::shared_ptr<const std::vector<bool>> outer_art_, inner_art_;
    std::set<std::string> shown_;
    lf::Handle<lf::Button> difficulty_;
    bool refresh_info_ = false;
    bool more_ = false;  // songs still waiting for their cards
};

}  // namespace lanefall
