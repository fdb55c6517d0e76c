// The start screen: the first screen of the run and the hub. One of nine rainy city pictures
// fills the window and hangs framed as a poster; four buttons fly in and lead to the albums, the
// options, the thanks, or end the program.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/texture.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/widgets.hpp"
#include "game/screens/start_pictures.hpp"

namespace lf {
class Assets;
class AnimationPlayer;
class CanvasItem;
class ColorRect;
class StreamPlayer;
}  // namespace lf

namespace lanefall {

class MenuButton;
class RainVeil;

class StartScreen : public lf::Container {
  public:
    // How far the buttons travel when they fly in and away, in canvas units.
    static constexpr double kFlyDistance = 440.0;

    // `draw(lo, hi)` gives a whole number drawn uniformly from lo to hi inclusive; without one
    // the first picture shows every time.
    StartScreen(const lf::Assets& assets, std::function<int(int, int)> draw);

    // Entry: load the records, install the interface sounds, draw a picture, start the music,
    // show the picture twice, fly the buttons in.
    void on_enter() override;
    void input(lf::InputEvent& e) override;
    void update(double dt) override;

    void _on_start_button_down();
    void _on_options_button_down();
    void _on_thanks_button_down();
    void _on_quit_button_down();

    // The picture drawn on this entry, 0 to 8; -1 before entry.
    int picture_index() const { return picture_index_; }
    lf::ImageRect* background() const { return background_.get(); }
    lf::ImageRect* framed_picture() const { return framed_picture_.get(); }
    // The drawn picture's file; the screen shows it made up (see StartPictures).
    const lf::TextureRef& picture() const { return picture_; }
    lf::AnimationPlayer* button_fly() const { return button_fly_.get(); }
    MenuButton* button(std::size_t i) const { return buttons_[i].get(); }

  private:
    struct Fly {
        double offset = -kFlyDistance;  // along x from the button's resting place
        double alpha = 0.0;
    };

    void build();
    void build_animations();
    void layout();
    void place_buttons();
    lf::Vec2 poster_picture_size() const;
    void show_picture(int index);
    // Asks for the drawn picture made up for the window's size; shown when it is ready.
    void request_look();
    void poll_look();
    void show_look(const StartLook* look);
    // Plays "button_fiy" from wherever the buttons are; a second press lets it run on.
    void fly_away();
    void leave_for(const char* screen_id);

    const lf::Assets& assets_;
    std::function<int(int, int)> draw_;
    int picture_index_ = -1;
    bool tall_ = false;
    double wide_ = 1.0;  // 0 in a 4:3 window, 1 from 16:9 on: how much room beside the poster
    double time_ = 0.0;

    lf::TextureRef picture_;  // the drawn picture's file
    // The look asked for and not shown yet (asked again each frame until it comes).
    std::vector<std::filesystem::path> look_files_;
    StartLookSize look_size_;
    bool look_pending_ = false;
    bool look_shown_ = false;
    double backdrop_fade_ = 1.0;
    lf::Handle<lf::Container> backdrop_;
    lf::Handle<lf::ImageRect> background_;
    lf::Handle<lf::ColorRect> shade_;
    lf::Handle<lf::ColorRect> floor_shade_;
    lf::Handle<RainVeil> rain_;
    lf::Handle<lf::Container> poster_;
    lf::Handle<lf::ImageRect> framed_picture_;
    lf::Handle<lf::ColorRect> glass_;
    lf::Handle<lf::Label> poster_caption_;
    lf::Handle<lf::Container> heading_;
    lf::Handle<lf::Label> hint_;
    lf::Handle<lf::AnimationPlayer> button_fly_;
    lf::Handle<lf::StreamPlayer> music_;
    std::array<lf::Handle<MenuButton>, 4> buttons_;
    std::array<lf::Vec2, 4> rest_{};
    std::array<Fly, 4> fly_{};
    std::array<Fly, 4> leave_from_{};
    lf::Vec2 poster_rest_;
    double intro_ = 0.0;  // 0..1: the heading and poster settling in
};

}  // namespace lanefall
