#include "game/screens/start_screen.hpp"
#include "game/lang/lang.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/anim/animation.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_map.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/paths.hpp"
#include "engine/ui/widgets.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/records/world_scr.hpp"
#include "game/screens/menu_button.hpp"
#include "game/screens/screen_art.hpp"
#include "game/screens/start_pictures.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using lf::Color;
using lf::Rect;
using lf::Vec2;

namespace {

constexpr Vec2 kBase = lf::ContentScale::kBase;
// Windows at least this tall in canvas units (nearly square or portrait) stack the poster above
// the buttons instead of beside them.
constexpr double kTallFrom = 1100;
// Portrait windows this tall stack the four buttons in one column.
constexpr double kStackedFrom = 1800;
constexpr Vec2 kButtonSize{330, 62};
constexpr double kButtonGap = 16;
// The poster's frame around the picture: equal sides, a deeper bottom for its caption.
constexpr double kFrameSide = 14;
constexpr double kFrameBottom = 46;

// Picture sizes (16:9, as the pictures are) beside the buttons and above them.
constexpr Vec2 kPosterWide{544, 306};
constexpr Vec2 kPosterTall{720, 405};
// Seconds a picture that arrives after the first frame takes to fade in.
constexpr double kBackdropFade = 0.25;

struct ButtonSpec {
    const char* name;
    const char* caption;
    const char* latin;
    Color accent;
};
constexpr std::array<ButtonSpec, 4> kButtons = {{
    {"start_button", N_("开始"), "PLAY", lf::palette::cyan},
    {"options_button", N_("设置"), "OPTIONS", lf::palette::cyan},
    {"thanks_button", N_("致谢"), "CREDITS", lf::palette::gold},
    {"quit_button", N_("退出"), "QUIT", lf::palette::magenta},
}};

Vec2 frame_size(Vec2 picture) {
    return picture + Vec2{2 * kFrameSide, kFrameSide + kFrameBottom};
}

lf::ColorRect* add_rect(lf::Node& parent, std::string name, Rect r, Color fill, double radius = 0) {
    auto* c = parent.add<lf::ColorRect>(std::move(name), r.size, fill);
    c->set_position(r.pos);
    c->set_corner_radius(radius);
    return c;
}

}  // namespace

StartScreen::StartScreen(const lf::Assets& assets, std::function<int(int, int)> draw)
    : lf::Container("start"), assets_(assets), draw_(std::move(draw)) {}

void StartScreen::on_enter() {
    build();
    build_animations();
    layout();
    tree()->service<lf::Canvas>().view_changed.connect(this, [this] { layout(); });

    // 1. The records in memory become the save file's.
    if (auto* world = WorldScr::of(this)) world->load_game();
    // 2. The interface sounds, over every control built above.
    if (auto* sm = SoundManager::of(this)) sm->setup_ui_sounds(this);
    // 3. One picture of nine, any of them, the last one included.
    const int last = static_cast<int>(content::start_background_count) - 1;
    const int index = draw_ ? std::clamp(draw_(0, last), 0, last) : 0;
    // 4. The music.
    if (auto* m = music_.get()) m->play();
    // 5. The drawn picture, framed and behind everything.
    show_picture(index);
    // 6. The buttons fly in.
    button_fly_->play("button_back");

    if (MenuButton* first = buttons_[0].get()) first->grab_focus();
}

void StartScreen::build() {
    // The picture and its two shades never move. They come made up together from StartPictures;
    // only when that has no pixels is the file drawn and shaded here, as one cached layer.
    auto* backdrop = add<lf::Container>("backdrop");
    backdrop->set_flattened(true);
    backdrop_ = backdrop->handle<lf::Container>();
    auto* bg = backdrop->add<lf::ImageRect>("background");
    bg->set_stretch(lf::Stretch::KeepAspectCovered);
    bg->set_mouse_filter(lf::MouseFilter::Ignore);
    // Dimmed so the buttons and the name read clearly over any of the pictures.
    bg->set_modulate(Color(0.62f, 0.62f, 0.72f, 1.0f));
    background_ = bg->handle<lf::ImageRect>();

    auto* shade = backdrop->add<lf::ColorRect>("shade");
    shade->set_material(gradient_material({{0.0, lf::palette::night.with_alpha(0.86f)},
                                           {0.38, lf::palette::night.with_alpha(0.55f)},
                                           {0.72, lf::palette::night.with_alpha(0.0f)}},
                                          false));
    shade_ = shade->handle<lf::ColorRect>();
    auto* floor = backdrop->add<lf::ColorRect>("floor_shade");
    floor->set_material(gradient_material({{0.0, lf::palette::night.with_alpha(0.35f)},
                                           {0.25, lf::palette::night.with_alpha(0.0f)},
                                           {0.7, lf::palette::night.with_alpha(0.0f)},
                                           {1.0, lf::palette::night.with_alpha(0.75f)}},
                                          true));
    floor_shade_ = floor->handle<lf::ColorRect>();

    rain_ = add<RainVeil>("rain", 90, Color::hex(0xBFD4FF, 0.16f), 7)->handle<RainVeil>();

    // The poster: shadow, frame, the picture behind glass, a line of caption.
    auto* poster = add<lf::Container>("poster");
    add_rect(*poster, "shadow_soft", {}, Color(0, 0, 0, 0.22f), 26);
    add_rect(*poster, "shadow", {}, Color(0, 0, 0, 0.42f), 12);
    auto* frame = add_rect(*poster, "frame", {}, Color::hex(0x0B0F24, 0.94f), 10);
    frame->set_edge(Color::hex(0xC8D2FF, 0.30f), 1.5);
    auto* pic = poster->add<lf::ImageRect>("framed_picture");
    pic->set_stretch(lf::Stretch::KeepAspectCovered);
    pic->set_mouse_filter(lf::MouseFilter::Ignore);
    framed_picture_ = pic->handle<lf::ImageRect>();
    auto* glass = add_rect(*poster, "glass", {}, {});
    glass_ = glass->handle<lf::ColorRect>();
    glass->set_material(gradient_material(
        {{0.0, Color(1, 1, 1, 0.10f)}, {0.45, Color(1, 1, 1, 0.0f)}, {1.0, Color(0, 0, 0, 0.12f)}},
        true));
    auto* pic_edge = add_rect(*poster, "picture_edge", {}, Color(0, 0, 0, 0));
    pic_edge->set_edge(Color(1, 1, 1, 0.14f), 1.0);
    add_label(*poster, "caption", "NIGHT CITY · RAIN", {}, 13,
              lf::palette::text_dim.with_alpha(0.8f))
        ->style()
        .letter_spacing = 5;
    auto* number = add_label(*poster, "number", "", {}, 13, lf::palette::gold.with_alpha(0.9f),
                             lf::HAlign::Right);
    number->style().letter_spacing = 3;
    poster_caption_ = number->handle<lf::Label>();
    poster_ = poster->handle<lf::Container>();

    // The game's name.
    auto* heading = add<lf::Container>("heading");
    heading->set_flattened(true);
    auto* title = add_label(*heading, "title", "Lanefall", {}, 104, lf::palette::text,
                            lf::HAlign::Left, lf::palette::cyan.with_alpha(0.38f));
    title->style().letter_spacing = 12;
    title->style().shadow_offset = {0, 4};
    auto* rule = heading->add<lf::ColorRect>("rule");
    rule->set_material(gradient_material({{0.0, lf::palette::cyan},
                                          {0.55, lf::palette::magenta},
                                          {1.0, lf::palette::magenta.with_alpha(0.0f)}},
                                         false));
    auto* subtitle = add_label(*heading, "subtitle", tr("雨 夜 · 双 轨 节 奏"), {}, 22,
                               lf::palette::text_dim, lf::HAlign::Left, Color(0, 0, 0, 0.5f));
    subtitle->style().letter_spacing = 6;
    heading_ = heading->handle<lf::Container>();

    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const ButtonSpec& b = kButtons[i];
        auto* button = add<MenuButton>(b.name, tr(b.caption), b.latin, b.accent);
        button->set_size(kButtonSize);
        button->set_opacity(0.0);
        buttons_[i] = button->handle<MenuButton>();
    }
    buttons_[0]->button_down.connect(this, &StartScreen::_on_start_button_down);
    buttons_[1]->button_down.connect(this, &StartScreen::_on_options_button_down);
    buttons_[2]->button_down.connect(this, &StartScreen::_on_thanks_button_down);
    buttons_[3]->button_down.connect(this, &StartScreen::_on_quit_button_down);

    hint_ = add_label(*this, "hint", tr("↑ ↓  选择        Enter  确认"), {}, 16,
                      lf::palette::text_dim.with_alpha(0.75f))
                ->handle<lf::Label>();

    std::string error;
    auto stream = lf::VorbisStream::load(assets_.path(content::start_music), &error);
    if (!stream) lf::log_error("%s", error.c_str());
    auto* music = add<lf::StreamPlayer>("music", stream);
    music->set_bus(lf::Bus::Music);
    music->set_loop(true);
    music_ = music->handle<lf::StreamPlayer>();
}

void StartScreen::build_animations() {
    auto* player = add<lf::AnimationPlayer>("button_fly");
    button_fly_ = player->handle<lf::AnimationPlayer>();

    // In: the name and the poster settle, then the buttons fly in from the left one by one.
    lf::Animation back("button_back", 0.92);
    back.track<double>(
        [this](const double& u) {
            intro_ = u;
            place_buttons();
        },
        {{0.0, 0.0, lf::Ease::SineInOut}, {0.7, 1.0}});
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const double t0 = 0.12 + 0.08 * i;
        back.track<double>(
            [this, i](const double& x) {
                fly_[i].offset = x;
                place_buttons();
            },
            {{0.0, -kFlyDistance}, {t0, -kFlyDistance, lf::Ease::SineInOut}, {t0 + 0.5, 0.0}});
        back.track<double>(
            [this, i](const double& a) {
                fly_[i].alpha = a;
                place_buttons();
            },
            {{0.0, 0.0}, {t0, 0.0, lf::Ease::SineInOut}, {t0 + 0.4, 1.0}});
    }
    player->add(std::move(back));

    // Away: each button leaves from where it stands for the left edge, one after another.
    lf::Animation away("button_fiy", 0.5);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const double t0 = 0.05 * i;
        away.track<double>(
            [this, i](const double& u) {
                fly_[i].offset = lf::lerp(leave_from_[i].offset, -kFlyDistance, u);
                fly_[i].alpha = lf::lerp(leave_from_[i].alpha, 0.0, u);
                place_buttons();
            },
            {{0.0, 0.0}, {t0, 0.0, lf::Ease::SineInOut}, {t0 + 0.32, 1.0}});
    }
    player->add(std::move(away));
}

void StartScreen::layout() {
    const Vec2 v = tree()->service<lf::Canvas>().visible_size();
    set_size(v);
    backdrop_->set_size(v);
    background_->set_rect({{0, 0}, v});
    shade_->set_size(v);
    floor_shade_->set_size(v);
    rain_->set_size(v);
    tall_ = v.y >= kTallFrom;
    const double width = std::min(v.x, kBase.x);
    wide_ = std::clamp((width - lf::ContentScale::kSafe.x) / (kBase.x - lf::ContentScale::kSafe.x),
                       0.0, 1.0);

    lf::Container& heading = *heading_;
    auto* title = heading.find_as<lf::Label>("title");
    auto* rule = heading.find_as<lf::ColorRect>("rule");
    auto* subtitle = heading.find_as<lf::Label>("subtitle");
    const Vec2 picture = poster_picture_size();
    const Vec2 frame = frame_size(picture);
    Vec2 poster_centre;

    if (!tall_) {
        // Beside each other inside the base area, centred in the window; a window narrower than
        // 16:9 draws the margins in and the poster smaller.
        const Vec2 o{(v.x - width) * 0.5, (v.y - kBase.y) * 0.5};
        const double left = std::lerp(56.0, 90.0, wide_);
        heading.set_rect({o + Vec2{left, 58}, {700, 200}});
        title->set_rect({{0, 0}, {700, 130}});
        title->style().h_align = lf::HAlign::Left;
        rule->set_position({10, 136});
        rule->set_size({240, 3});
        subtitle->set_rect({{8, 150}, {640, 40}});
        subtitle->style().h_align = lf::HAlign::Left;
        for (std::size_t i = 0; i < rest_.size(); ++i)
            rest_[i] = o + Vec2{left + 6, 292 + i * (kButtonSize.y + kButtonGap)};
        poster_centre = o + Vec2{width - std::lerp(44.0, 78.0, wide_) - frame.x * 0.5, 368};
        hint_->set_rect({o + Vec2{left + 10, 650}, {600, 30}});
        hint_->style().h_align = lf::HAlign::Left;
        hint_->set_text(tr("↑ ↓  选择        Enter  确认"));
    } else {
        // One column: the name, the poster, the buttons two by two, or one under another when
        // the window is a portrait one with height to spare.
        const bool stacked = v.y >= kStackedFrom;
        const int per_row = stacked ? 1 : 2;
        const double row_count = 4.0 / per_row;
        const double rows = row_count * kButtonSize.y + (row_count - 1) * kButtonGap;
        const double total = 196 + 40 + frame.y + 48 + rows;
        const double y0 = std::max(60.0, (v.y - total) * 0.5);
        heading.set_rect({{0, y0}, {v.x, 200}});
        title->set_rect({{0, 0}, {v.x, 130}});
        title->style().h_align = lf::HAlign::Center;
        rule->set_position({v.x * 0.5 - 120, 136});
        rule->set_size({240, 3});
        subtitle->set_rect({{0, 150}, {v.x, 40}});
        subtitle->style().h_align = lf::HAlign::Center;
        poster_centre = {v.x * 0.5, y0 + 196 + 40 + frame.y * 0.5};
        const double by = y0 + 196 + 40 + frame.y + 48;
        for (std::size_t i = 0; i < rest_.size(); ++i) {
            const double col = static_cast<double>(i % per_row);
            const double row = static_cast<double>(i / per_row);
            const double x = stacked ? v.x * 0.5 - kButtonSize.x * 0.5
                                     : v.x * 0.5 + (col == 0 ? -kButtonSize.x - 12 : 12);
            rest_[i] = {x, by + row * (kButtonSize.y + kButtonGap)};
        }
        hint_->set_rect({{0, v.y - 64}, {v.x, 30}});
        hint_->style().h_align = lf::HAlign::Center;
        // Two by two, the side arrows choose too.
        hint_->set_text(stacked ? tr("↑ ↓  选择        Enter  确认")
                                : tr("↑ ↓ ← →  选择        Enter  确认"));
    }

    // The poster's parts, in its own coordinates.
    lf::Container& poster = *poster_;
    poster.set_size(frame);
    poster.set_pivot(frame * 0.5);
    poster_rest_ = poster_centre - frame * 0.5;
    const Rect pic{{kFrameSide, kFrameSide}, picture};
    auto set = [&](const char* name, Rect r) {
        if (auto* c = poster.find_as<lf::ColorRect>(name)) {
            c->set_position(r.pos);
            c->set_size(r.size);
        }
    };
    set("shadow_soft", {{-16, -4}, frame + Vec2{32, 40}});
    set("shadow", {{6, 12}, frame});
    set("frame", {{0, 0}, frame});
    set("glass", pic);
    set("picture_edge", pic);
    framed_picture_->set_rect(pic);
    poster.find_as<lf::Label>("caption")->set_rect(
        {{kFrameSide + 4, kFrameSide + picture.y}, {picture.x * 0.7, kFrameBottom}});
    poster_caption_->set_rect(
        {{kFrameSide, kFrameSide + picture.y}, {picture.x - 4, kFrameBottom}});

    // A new window size needs the picture made up for it; the old one shows meanwhile.
    request_look();
    place_buttons();
}

Vec2 StartScreen::poster_picture_size() const {
    // Whole pixels, so the made-up picture is copied 1:1 rather than scaled every frame.
    const double k = tree()->service<lf::Canvas>().view().scale;
    const Vec2 units = tall_ ? kPosterTall : kPosterWide * std::lerp(0.78, 1.0, wide_);
    return {std::round(units.x * k) / k, std::round(units.y * k) / k};
}

void StartScreen::place_buttons() {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        MenuButton* b = buttons_[i].get();
        if (!b) continue;
        b->set_position(rest_[i] + Vec2{fly_[i].offset, 0});
        b->set_opacity(std::clamp(fly_[i].alpha, 0.0, 1.0));
    }
    // The name rises into place and the poster drifts in from the right while the buttons come.
    const double u = std::clamp(intro_, 0.0, 1.0);
    heading_->set_opacity(u);
    heading_->set_scale({1, 1});
    // The poster waits for its picture, and one that comes late fades in with the backdrop.
    poster_->set_opacity(look_shown_ ? u * backdrop_fade_ : 0.0);
    backdrop_->set_opacity(backdrop_fade_);
    const double bob = 5.0 * std::sin(time_ * 2 * lf::kPi / 7.0);
    poster_->set_position(poster_rest_ + Vec2{(1 - u) * 48, bob});
    // Upright: SDL's software rasteriser can crash on a large picture drawn turned, and windows
    // without a GPU draw through it.
    poster_->set_rotation_degrees(0.0);
}

void StartScreen::update(double dt) {
    poll_look();
    time_ += dt;
    if (look_shown_) backdrop_fade_ = std::min(1.0, backdrop_fade_ + dt / kBackdropFade);
    place_buttons();
}

void StartScreen::show_picture(int index) {
    picture_index_ = index;
    picture_ = {};
    try {
        picture_ = assets_.texture(content::start_background(static_cast<std::size_t>(index)));
    } catch (const lf::AssetError& e) {
        // The screen goes on without its picture; the night colour shows instead.
        lf::log_error("%s", e.what());
    }
    char number[32];
    std::snprintf(number, sizeof number, "%02d / %02zu", index + 1,
                  content::start_background_count);
    poster_caption_->set_text(number);
    // Until the picture is made up the night shows alone; one made on an earlier visit shows
    // at once.
    background_->set_texture(picture_);
    framed_picture_->set_texture(picture_);
    backdrop_->set_visible(false);
    look_shown_ = false;
    backdrop_fade_ = 1.0;
    request_look();
}

void StartScreen::request_look() {
    if (picture_index_ < 0) return;
    if (!picture_) {
        look_pending_ = false;
        show_look(nullptr);
        return;
    }
    const lf::ContentScale& view = tree()->service<lf::Canvas>().view();
    const Vec2 poster = poster_picture_size() * view.scale;
    const StartLookSize size{
        static_cast<int>(std::lround(view.window.x)), static_cast<int>(std::lround(view.window.y)),
        static_cast<int>(std::lround(poster.x)), static_cast<int>(std::lround(poster.y))};
    look_files_.clear();
    for (std::size_t i = 0; i < content::start_background_count; ++i)
        look_files_.push_back(assets_.path(content::start_background(i)));
    look_size_ = size;
    look_pending_ = true;
    poll_look();
}

void StartScreen::poll_look() {
    if (!look_pending_ || !tree()) return;
    const std::shared_ptr<const StartLook> look =
        tree()->service<StartPictures>().look(look_files_, picture_index_, look_size_);
    if (!look) return;
    look_pending_ = false;
    show_look(look.get());
}

void StartScreen::show_look(const StartLook* look) {
    const bool made = look && look->backdrop && look->poster;
    // Made up already: copied 1:1 into the window, no tint, no shades. Otherwise the file is
    // drawn tinted and shaded here, as one cached layer.
    background_->set_texture(made ? lf::Texture::from_image(*look->backdrop) : picture_);
    background_->set_modulate(made ? Color(1, 1, 1, 1) : Color(0.62f, 0.62f, 0.72f, 1.0f));
    backdrop_->set_flattened(!made);
    // With its picture 1:1 the poster's parts are cheap to draw each frame; the file's picture,
    // scaled, is drawn once into a picture of the whole poster instead.
    poster_->set_flattened(!made);
    shade_->set_visible(!made);
    glass_->set_visible(!made);
    floor_shade_->set_visible(!made);
    framed_picture_->set_texture(made ? lf::Texture::from_image(*look->poster) : picture_);
    backdrop_->set_visible(true);
    // A picture arriving after the screen's first frame fades in rather than popping.
    if (!look_shown_ && time_ > 0) backdrop_fade_ = 0.0;
    look_shown_ = true;
    place_buttons();
}

void StartScreen::fly_away() {
    lf::AnimationPlayer& player = *button_fly_;
    if (player.current() == "button_fiy" && player.is_playing()) return;
    leave_from_ = fly_;
    player.play("button_fiy");
}

void StartScreen::leave_for(const char* screen_id) {
    fly_away();
    // A second button during the fade-out only changes where it leads.
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_bleak(screen_id);
}

void StartScreen::_on_start_button_down() {
    leave_for(screen_id::albums);
}

void StartScreen::_on_options_button_down() {
    leave_for(screen_id::options);
}

void StartScreen::_on_thanks_button_down() {
    leave_for(screen_id::thanks);
}

void StartScreen::_on_quit_button_down() {
    fly_away();
    // At once: nothing is saved here, and the animation is not waited for.
    tree()->quit();
}

void StartScreen::input(lf::InputEvent& e) {
    // The first screen has nothing to go back to: Escape is kept from doing anything else.
    if (e.is_action_pressed(lf::action::ui_cancel)) e.handled = true;
}

}  // namespace lanefall
