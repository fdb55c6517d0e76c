// The selection stages: `wutai`, the stage base (carousel, background, preview timer, moves and
// back), and `card_basic_music`, the song stage with its info panel.
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include "engine/anim/animation.hpp"
#include "engine/core/timer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/selection/cards.hpp"
#include "game/selection/carousel_container.hpp"

namespace lanefall {

class CardMedia;
struct Catalogue;

// The stage background `back`: the current card's picture, blurred and darkened so the cards and
// text in front stay readable, covering the screen. A new picture blends over the old one as
// `blend` goes from 0 to 1.
class StageBackdrop : public lf::Control {
  public:
    StageBackdrop() : lf::Control("back") { set_mouse_filter(lf::MouseFilter::Ignore); }

    // The picture shown (sharp, as the card holds it).
    const lf::TextureRef& texture() const { return texture_; }
    void set_texture(lf::TextureRef picture);
    double blend() const { return blend_; }
    void set_blend(double b) { blend_ = b; }

    void update(double dt) override;
    void draw(lf::DrawContext& ctx) const override;

  private:
    lf::TextureRef texture_;
    lf::TextureRef shown_, previous_;
    // The same two at the window's size in pixels, once made: drawn 1:1, they are plain copies.
    lf::TextureRef shown_sized_, previous_sized_;
    double blend_ = 1.0;
};

// What both kinds of stage share on screen.
struct StageText {
    std::string title;     // upper left
    std::string subtitle;  // under it, dimmer
    std::string hint;      // the keys, along the bottom
};

class wutai : public lf::Container {
  public:
    static constexpr double kPreviewDelay = 0.5;
    static constexpr double kChangeSeconds = 0.5;

    wutai(std::string name, CardMedia& media, const StageText& text);

    lf::Handle<CarouselContainer> carousel_container;
    lf::Handle<lf::AnimationPlayer> change_photo;
    lf::Handle<StageBackdrop> back;
    lf::Handle<lf::Timer> music_prepare;
    lf::Handle<basic_card> current_select_card;

    void _change_photo();
    void _on_music_prepare_timeout();
    void _on_texture_button_2_button_down();  // right
    void _on_texture_button_button_down();    // left
    void _on_back_button_down();

    // Opens the selected card, as a press on it would (Enter, the gamepad's south button).
    void open_selected();

    void on_enter() override;
    void update(double dt) override;
    void input(lf::InputEvent& e) override;

    // The card container's cards, in order.
    lf::Control* card_box() const { return cards_.get(); }

  protected:
    // Adds a card to the carousel; a card whose preview ends is started again after the delay.
    void add_card(std::unique_ptr<basic_card> card);
    // Where the carousel's cards stand, in canvas units of the 1280x720 base area.
    virtual void place(lf::Vec2 visible);
    // The carousel's height on screen: the middle of what the stage shows around it.
    virtual double carousel_y(lf::Vec2 visible) const { return std::round(visible.y / 2 + 10); }
    CardMedia& media() { return media_; }
    // Adds a card whose picture may still be decoding: it stands in plain until the picture
    // comes, then shows it (and picture_arrived() is called).
    void add_card_awaiting(std::unique_ptr<basic_card> card, const std::filesystem::path& picture);
    // The current card's picture arriving brings the background with it.
    void picture_arrived(basic_card& card);

    // The steps that differ between the album screen and the song stages.
    virtual void enter_info() {}
    virtual void preview_extra(basic_card&) {}
    virtual void leave_extra(basic_card&) {}
    virtual void restart_info() {}
    virtual void back_action() = 0;

  private:
    void move(bool right);
    // Home and End: the first or the last card, as moves to it would.
    void jump(bool to_last);
    // The arrows at the carousel's ends look dead.
    void show_ends();
    // The carousel's spread for the window: neighbours clear of the arrows, cards inside.
    void fit_carousel(lf::Vec2 visible);
    void report_heard();
    void take_arrived_pictures();

    CardMedia& media_;
    lf::Handle<lf::Control> cards_;
    lf::Handle<lf::ImageButton> left_, right_;
    lf::Handle<lf::Button> back_button_;
    lf::Handle<lf::Label> title_, subtitle_, hint_;
    bool heard_reported_ = true;
    struct Design {
        double radius, spacing;
    };
    std::optional<Design> design_;  // the carousel's spread as the layout set it
    // Cards whose pictures are still being decoded, with their files.
    std::vector<std::pair<lf::Handle<basic_card>, std::filesystem::path>> awaiting_;
};

// The song stage: a stage of song cards with the info panel of the current song.
class card_basic_music : public wutai {
  public:
    card_basic_music(std::string name, CardMedia& media, const StageText& text);

    lf::Handle<lf::Label> music_label, composer_label, score_label, hited_label;
    lf::Handle<lf::AnimationPlayer> change_information;
    lf::Handle<lf::Panel> informtion_panel;

    std::string music, composer, score, hited;

    void give_label();
    void change_label();
    void _anima_label_play();

    // The run panel beside the info panel: the song's rate for the next run (0.5 to 1.5 in
    // steps of 0.05, clamped) and the button that plays the current song's kept run.
    void step_rate(int steps);
    double rate() const;
    // Plays the current song's best kept run (else its newest) through its play screen; a kept
    // file that cannot be played is named and the next one tried. False when none can be.
    bool watch_replay();
    void input(lf::InputEvent& e) override;

  protected:
    void place(lf::Vec2 visible) override;
    double carousel_y(lf::Vec2 visible) const override { return std::round(visible.y / 2 - 36); }
    void enter_info() override;
    void preview_extra(basic_card& card) override;
    void leave_extra(basic_card& card) override;
    void restart_info() override;
    // The catalogue the stage's songs come from, for the charts a replay is checked against.
    void set_catalogue(const Catalogue* c) { catalogue_ = c; }

  private:
    void build_run_panel(lf::CanvasLayer& overlay);
    void show_rate();
    void show_replay_state();

    lf::Handle<lf::Panel> info_frame_;
    lf::Handle<lf::Control> info_body_;
    lf::Handle<lf::Panel> run_panel_;
    lf::Handle<lf::Label> rate_label_;
    lf::Handle<lf::Button> watch_button_;
    const Catalogue* catalogue_ = nullptr;
};

}  // namespace lanefall
