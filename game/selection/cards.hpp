// The cards of the selection screens: the album card `basic_card` and the song card base
// `card_music_show`, with the preview player they carry.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/stream_player.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/selection/spectrum_visualizer.hpp"

namespace lanefall {

// A card's preview on the music bus. It starts from the beginning with a short fade-in, so a
// preview cut in at its loudest part does not click.
class PreviewPlayer : public lf::StreamPlayer {
  public:
    static constexpr double kFadeInSeconds = 0.25;

    explicit PreviewPlayer(std::shared_ptr<const lf::AudioStream> stream);

    void start();
    void update(double dt) override;

  private:
    double fade_ = 1.0;
};

// What a card shows besides its picture.
struct CardLook {
    lf::Vec2 size{448, 252};  // the picture, which is the whole card
    std::string title;        // written on the picture's upper left
    std::string subtitle;
    lf::Color accent{1, 1, 1, 1};  // the bars
    double bar_height = 1.0;       // the visualizer's height factor
};

// A ring ornament: the ring picture drawn only where its art lies, a band from `inner` of the
// radius to the edge, so the empty middle costs nothing to draw. Turns about its centre.
class RingOrnament : public lf::Control {
  public:
    static constexpr int kSegments = 72, kRadialSteps = 3;
    static constexpr double kInner = 0.66;
    // `art`, when given, marks the cells where the picture has anything to show (from
    // ring_cells_with_art); the others are left out of the band.
    RingOrnament(std::string name, lf::TextureRef texture, double diameter,
                 std::shared_ptr<const std::vector<bool>> art = nullptr);
    const lf::TextureRef& texture() const { return texture_; }
    // An opaque rectangle in front of the ring, in its parent's coordinates (the card's picture):
    // the parts of the band wholly behind it are left out, so they cost nothing to draw. Empty
    // when nothing in front is opaque.
    void set_hidden_behind(lf::Rect r) { hidden_behind_ = r; }
    void draw(lf::DrawContext& ctx) const override;

  private:
    // Whether a cell's bounds reach into `r`, in the parent's coordinates through `t`.
    static bool overlaps(const lf::Transform2D& t, const lf::Vertex2D* cell, const lf::Rect& r);
    // The parts of triangle `tri` outside `r`, appended to `out` in the ring's own coordinates.
    static void clip_outside(const lf::Transform2D& t, const lf::Transform2D& back,
                             const lf::Vertex2D* tri, const lf::Rect& r,
                             std::vector<lf::Vertex2D>& out);

    lf::TextureRef texture_;
    std::vector<lf::Vertex2D> mesh_;  // cells of six vertices each
    lf::Rect hidden_behind_;
    mutable std::vector<lf::Vertex2D> shown_;
};

// Which of a ring picture's cells (RingOrnament::kSegments around, kRadialSteps out) hold a
// pixel that is not clear, counting every pixel that touches a cell.
std::vector<bool> ring_cells_with_art(const lf::Image& ring);

// The card's face: an image button holding the card's still picture (its shadow, picture and
// captions, kept as one picture), the bars over it and its frame over them.
class CardButton : public lf::ImageButton {
  public:
    explicit CardButton(lf::Vec2 size);
    void draw(lf::DrawContext&) const override {}
};

// The still part of a card's face: the shadow it draws around its children (picture and
// captions). Kept as one picture at the card's full size, drawn scaled as the carousel scales
// the card.
class CardFace : public lf::Control {
  public:
    explicit CardFace(lf::Vec2 size);
    void draw(lf::DrawContext& ctx) const override;
};

// The album card, and the base of every card: picture, preview, visualizer, background image.
class basic_card : public lf::Control {
  public:
    basic_card(std::string name, lf::TextureRef picture,
               std::shared_ptr<const lf::AudioStream> preview, const CardLook& look,
               std::string target = {});

    lf::Handle<lf::ImageRect> texture_rect;
    lf::Handle<PreviewPlayer> music_card;
    lf::TextureRef back_ground;
    lf::Handle<SpectrumVisualizer> line_2d;
    lf::Handle<CardButton> card_button;

    // The album stage an album card opens.
    const std::string& target() const { return target_; }
    // The caption on the picture: the album's or the song's title.
    const std::string& title() const { return title_; }

    void on_enter() override;
    void update(double dt) override;

    // Opens the card's target; fired on the press-down of the card button.
    virtual void open();

    // The picture is still on its way: a plain card stands in for the face until
    // show_picture(), then the face fades in over it.
    void await_picture();
    void show_picture(lf::TextureRef picture);
    bool awaiting_picture() const { return awaiting_; }
    static constexpr double kPictureFadeSeconds = 0.3;

  protected:
    // Children that stand behind the card's face (the rings of song cards).
    lf::Node* behind_face() { return behind_.get(); }

  private:
    std::string target_;
    std::string title_;
    lf::Handle<lf::Node> behind_;
    lf::Handle<lf::Control> face_, stand_in_;
    bool awaiting_ = false;
    double fade_in_ = 1.0;  // of the face over the stand-in, 0 to 1
};

// The song card: title, composer, stored bests and two turning rings.
class card_music_show : public basic_card {
  public:
    card_music_show(const SongEntry& song, lf::TextureRef picture,
                    std::shared_ptr<const lf::AudioStream> preview, lf::TextureRef ring_outer,
                    lf::TextureRef ring_inner, CardLook look,
                    std::shared_ptr<const std::vector<bool>> outer_art = nullptr,
                    std::shared_ptr<const std::vector<bool>> inner_art = nullptr);

    double speed_rad = 50.0;  // degrees a second, despite the name
    lf::Handle<RingOrnament> waishi;
    lf::Handle<RingOrnament> waishi_2;

    std::string music_name;
    std::string composer;
    std::string score = "0";
    std::string hited = "0";

    bool can_xuanzhuan() const { return can_xuanzhuan_; }
    // Shows (true) or hides (false) both rings at once; hidden rings keep their angles.
    void set_can_xuanzhuan(bool on);

    const std::string& play_screen() const { return play_screen_; }
    Opening opening() const { return opening_; }

    void on_enter() override;
    void update(double dt) override;
    void open() override;

  private:
    std::string play_screen_;
    Opening opening_;
    bool can_xuanzhuan_ = false;
};

}  // namespace lanefall
