#include "game/selection/wutai.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/input/input_map.hpp"
#include "engine/log/log.hpp"
#include "game/effects/anima_button.hpp"
#include "game/lang/lang.hpp"
#include "game/records/world_scr.hpp"
#include "game/replay/replay_store.hpp"
#include "game/replay/run_plan.hpp"
#include "game/replay/run_texts.hpp"
#include "game/selection/card_media.hpp"
#include "game/selection/stage_art.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

namespace {

constexpr double kMargin = 56.0;
constexpr double kArrowSize = 60.0;
// The arrows' distance from the window's side, and the room kept between them and a neighbour.
constexpr double kArrowInset = kMargin * 0.6;
constexpr double kArrowClear = 14.0;
constexpr Color kShadow{0, 0, 0, 0.55f};
// The lanes' input actions (A, D and the keys and buttons the game binds to them): on a stage
// they move the selection as the arrows do.
constexpr const char* kLeftLaneAction = "a";
constexpr const char* kRightLaneAction = "d";
// Bars this tall mean the analyzer reads the preview on the music bus.
constexpr double kHeardBarPixels = 4.0;

// Animated image buttons: they grow under the pointer and bounce when pressed.
lf::ImageButton* add_arrow(lf::Node& parent, const char* name, bool right) {
    auto* b = parent.add<anima_button>(name, arrow_texture(right, ArrowState::Normal));
    b->set_texture_hover(arrow_texture(right, ArrowState::Hover));
    b->set_texture_pressed(arrow_texture(right, ArrowState::Pressed));
    b->set_texture_disabled(arrow_texture(right, ArrowState::Dead));
    b->set_size({kArrowSize, kArrowSize});
    // Left and Right move the carousel; the arrows answer the pointer.
    b->set_focus_mode(lf::FocusMode::None);
    // Kept as a picture; it grows and bounces without being drawn again.
    b->set_flattened_at_own_size(true);
    return b;
}

}  // namespace

// --- StageBackdrop ------------------------------------------------------------------------------

void StageBackdrop::set_texture(lf::TextureRef picture) {
    texture_ = std::move(picture);
    lf::TextureRef soft = texture_;
    if (lf::SceneTree* t = tree()) soft = t->service<CardMedia>().backdrop(texture_);
    // Mid-blend, the picture that shows more is the one that fades out. Nothing (a card whose
    // picture has not come) never replaces a picture: it stays until the next one comes.
    if (shown_ && (blend_ >= 0.5 || !previous_)) {
        previous_ = shown_;
        previous_sized_ = shown_sized_;
    }
    shown_ = std::move(soft);
    shown_sized_ = nullptr;
}

void StageBackdrop::update(double) {
    lf::SceneTree* t = tree();
    if (!t) return;
    const lf::ContentScale& view = t->service<lf::Canvas>().view();
    // Sized pictures fit only a backdrop that covers the whole window.
    const bool whole = std::abs(size().x * view.scale - view.window.x) < 0.5 &&
                       std::abs(size().y * view.scale - view.window.y) < 0.5;
    CardMedia& media = t->service<CardMedia>();
    const auto sized = [&](const lf::TextureRef& soft) {
        return whole ? media.backdrop_sized(soft, view.window) : nullptr;
    };
    shown_sized_ = sized(shown_);
    // The old picture is drawn only while the new one fades in, or while there is none.
    previous_sized_ = blend_ < 1.0 || !shown_ ? sized(previous_) : nullptr;
}

void StageBackdrop::draw(lf::DrawContext& ctx) const {
    const Vec2 s = size();
    // Nothing to show yet: the night colour instead of a picture.
    if (!shown_ && !previous_) ctx.rect({{0, 0}, s}, lf::palette::night);
    const auto cover = [&](const lf::TextureRef& t, const lf::TextureRef& sized, double alpha) {
        if (!t || alpha <= 0) return;
        if (sized) {
            ctx.image(*sized, {{0, 0}, s}, Color(1, 1, 1, static_cast<float>(alpha)));
            return;
        }
        const Vec2 ts = t->size();
        const double k = std::max(s.x / ts.x, s.y / ts.y);
        const Vec2 shown = s / k;
        ctx.image(*t, {{0, 0}, s}, Color(1, 1, 1, static_cast<float>(alpha)),
                  {(ts - shown) * 0.5, shown});
    };
    const double b = lf::ease(lf::Ease::SineInOut, blend_);
    if (b < 1.0 || !shown_) cover(previous_, previous_sized_, 1.0);
    cover(shown_, shown_sized_, b);
}

// --- wutai --------------------------------------------------------------------------------------

wutai::wutai(std::string name, CardMedia& media, const StageText& text)
    : lf::Container(std::move(name)), media_(media) {
    back = add<StageBackdrop>()->handle<StageBackdrop>();

    title_ = add_label(*this, "title", text.title, {{kMargin, 26}, {760, 50}}, 34,
                       lf::palette::text, lf::HAlign::Left, kShadow)
                 ->handle<lf::Label>();
    title_->style().letter_spacing = 2;
    subtitle_ = add_label(*this, "subtitle", text.subtitle, {{kMargin + 2, 74}, {760, 28}}, 17,
                          lf::palette::text_dim, lf::HAlign::Left, kShadow)
                    ->handle<lf::Label>();

    auto* carousel = add<CarouselContainer>();
    carousel_container = carousel->handle<CarouselContainer>();
    auto* box = carousel->add<lf::Container>("cards");
    cards_ = box->handle<lf::Control>();
    carousel->position_offset_node = cards_;

    left_ = add_arrow(*this, "texture_button", false)->handle<lf::ImageButton>();
    right_ = add_arrow(*this, "texture_button_2", true)->handle<lf::ImageButton>();
    left_->button_down.connect(this, &wutai::_on_texture_button_button_down);
    right_->button_down.connect(this, &wutai::_on_texture_button_2_button_down);

    auto* back_button = add<lf::Button>("back_button", tr("返回"));
    back_button->set_size({128, 48});
    back_button->caption_style().size = 21;
    back_button->set_focus_mode(lf::FocusMode::None);
    back_button->button_down.connect(this, &wutai::_on_back_button_down);
    back_button_ = back_button->handle<lf::Button>();

    hint_ = add_label(*this, "hint", text.hint, {{0, 0}, {1280, 26}}, 15,
                      lf::palette::text_dim.with_alpha(0.8f), lf::HAlign::Center, kShadow)
                ->handle<lf::Label>();
    // The still parts of the stage are kept as pictures.
    for (lf::CanvasItem* still : std::initializer_list<lf::CanvasItem*>{
             back_button, title_.get(), subtitle_.get(), hint_.get()})
        still->set_flattened(true);

    auto* swap = add<lf::AnimationPlayer>("change_photo");
    lf::Animation change("change", kChangeSeconds);
    change.call(0.0, [this] { _change_photo(); });
    change.track<double>(
        [this](const double& b) {
            if (auto* bg = back.get()) bg->set_blend(b);
        },
        {{0.0, 0.0, lf::Ease::Linear}, {kChangeSeconds, 1.0}});
    swap->add(std::move(change));
    change_photo = swap->handle<lf::AnimationPlayer>();

    auto* timer = add<lf::Timer>("music_prepare", kPreviewDelay, true);
    timer->timeout.connect(this, &wutai::_on_music_prepare_timeout);
    music_prepare = timer->handle<lf::Timer>();
}

void wutai::add_card(std::unique_ptr<basic_card> card) {
    basic_card* c = static_cast<basic_card*>(cards_->add_child(std::move(card)));
    const lf::Handle<basic_card> h = c->handle<basic_card>();
    // A preview that ran to its end starts again after the delay, while its card stays current.
    c->music_card->finished.connect(this, [this, h] {
        if (h.alive() && current_select_card.refers_to(h.get()))
            if (auto* t = music_prepare.get()) t->start();
    });
}

void wutai::place(Vec2 visible) {
    const double cx = visible.x / 2;
    back->set_size(visible);
    back_button_->set_position({visible.x - kMargin - back_button_->size().x, 30});
    carousel_container->set_position({cx, carousel_y(visible)});
    const double ay = carousel_container->position().y - kArrowSize / 2;
    left_->set_position({kArrowInset, ay});
    right_->set_position({visible.x - kArrowInset - kArrowSize, ay});
    hint_->set_rect({{0, visible.y - 40}, {visible.x, 26}});
    fit_carousel(visible);
}

void wutai::fit_carousel(Vec2 visible) {
    CarouselContainer& c = *carousel_container;
    const lf::Control* first = c.card(0);
    if (!first) return;
    if (!design_) design_ = Design{c.warparound_radius, c.spacing};
    // Every card that shows keeps between the arrows: the row's step or the ellipse's radius is
    // the layout's own, or less where the window is narrow.
    const double half = visible.x / 2;
    const double card_w = first->size().x;
    const int n = c.card_count();
    const auto room = [&](int d) {
        const double half_w = card_w / 2 * c.target_scale(d);
        return half - kArrowInset - kArrowSize - kArrowClear - half_w;
    };
    if (c.wraparound_enable) {
        const double r = std::max(1.0, (n - 1) / 2.0);
        double radius = design_->radius;
        for (int d = 1; d < n && c.target_opacity(d) > 0.01; ++d) {
            const double along = std::sin(std::min(d / r, 1.0) * std::numbers::pi);
            if (along > 1e-6) radius = std::min(radius, std::max(0.0, room(d)) / along);
        }
        c.warparound_radius = radius;
    } else {
        double step = card_w + design_->spacing;
        for (int d = 1; d < n && c.target_opacity(d) > 0.01; ++d)
            step = std::min(step, std::max(0.0, room(d)) / d);
        c.spacing = step - card_w;
    }
}

void wutai::show_ends() {
    const CarouselContainer* c = carousel_container.get();
    if (!c) return;
    const int last = c->card_count() - 1;
    // An arrow that would move nothing looks it, and answers nothing.
    if (auto* l = left_.get()) l->set_disabled(c->selected_index <= 0);
    if (auto* r = right_.get()) r->set_disabled(c->selected_index >= last);
}

void wutai::jump(bool to_last) {
    CarouselContainer* c = carousel_container.get();
    if (!c || c->card_count() == 0) return;
    const int target = to_last ? c->card_count() - 1 : 0;
    if (c->selected_index == target) return;
    // As many moves as it takes, so the card left behind falls silent as any move does.
    const int steps = std::abs(target - c->selected_index);
    move(to_last);
    for (int i = 1; i < steps; ++i) to_last ? c->_right() : c->_left();
}

void wutai::on_enter() {
    lf::Canvas& canvas = tree()->service<lf::Canvas>();
    place(canvas.visible_size());
    canvas.view_changed.connect(this, [this] {
        if (tree()) place(tree()->service<lf::Canvas>().visible_size());
    });
    // Back from a song, its card stands in the middle.
    if (auto* world = WorldScr::of(this); world && !world->last_played.empty())
        if (auto* c = carousel_container.get())
            for (int i = 0; i < c->card_count(); ++i)
                if (auto* song = dynamic_cast<card_music_show*>(c->card(i));
                    song && song->music_name == world->last_played)
                    c->selected_index = i;
    // The cards start in their places instead of flying out of the middle: one update with a
    // smoothing weight of exactly 1.
    if (auto* c = carousel_container.get(); c && c->smooth_speed > 0)
        c->update(1.0 / c->smooth_speed);

    // Entry steps; the cards entered before this and hold their pictures and records.
    music_prepare->start();
    if (auto* card = dynamic_cast<basic_card*>(carousel_container->selected_card()))
        current_select_card = card->handle<basic_card>();
    if (basic_card* card = current_select_card.get()) {
        back->set_texture(card->back_ground);
        back->set_blend(1.0);
    }
    enter_info();
    // No interface sounds here: only the start and options screens ask for them.
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_show();
}

void wutai::add_card_awaiting(std::unique_ptr<basic_card> card,
                              const std::filesystem::path& picture) {
    bool pending = false;
    lf::TextureRef ready = media_.ready_card_picture(picture, &pending);
    if (pending) {
        card->await_picture();
        awaiting_.emplace_back(card->handle<basic_card>(), picture);
    } else {
        card->show_picture(std::move(ready));
    }
    add_card(std::move(card));
}

void wutai::take_arrived_pictures() {
    std::erase_if(awaiting_, [&](auto& waiting) {
        basic_card* card = waiting.first.get();
        if (!card) return true;
        bool pending = false;
        lf::TextureRef picture = media_.ready_card_picture(waiting.second, &pending);
        if (pending) return false;
        card->show_picture(std::move(picture));
        picture_arrived(*card);
        return true;
    });
}

void wutai::update(double) {
    take_arrived_pictures();
    show_ends();
    CarouselContainer* carousel = carousel_container.get();
    lf::Control* box = cards_.get();
    if (carousel && box) {
        const int i = carousel->selected_index;
        if (i >= 0 && static_cast<std::size_t>(i) < box->child_count())
            if (auto* card = dynamic_cast<basic_card*>(box->child(static_cast<std::size_t>(i))))
                current_select_card = card->handle<basic_card>();
    }
    report_heard();
}

void wutai::report_heard() {
    if (heard_reported_ || !lf::verbose()) return;
    const basic_card* card = current_select_card.get();
    const SpectrumVisualizer* vis = card ? card->line_2d.get() : nullptr;
    if (!vis) return;
    double top = 0;
    for (std::size_t i = 0; i < vis->lines_up.size(); ++i) top = std::max(top, vis->bar_height(i));
    if (top < kHeardBarPixels) return;
    heard_reported_ = true;
    lf::log_info("preview heard on the music bus: %s, bars up to %.0f px", card->title().c_str(),
                 top);
}

void wutai::picture_arrived(basic_card& card) {
    // The background follows the current card's picture in as a move would bring it, from
    // wherever a change running meanwhile has got to.
    if (!current_select_card.refers_to(&card)) return;
    if (change_photo->is_playing()) change_photo->stop();
    change_photo->play("change");
}

void wutai::_change_photo() {
    if (basic_card* card = current_select_card.get()) back->set_texture(card->back_ground);
}

void wutai::_on_music_prepare_timeout() {
    basic_card* card = current_select_card.get();
    if (!card) return;
    if (auto* p = card->music_card.get()) p->start();
    if (auto* v = card->line_2d.get()) v->can_show = true;
    preview_extra(*card);
    heard_reported_ = false;
    lf::log_info("preview: %s", card->title().c_str());
}

void wutai::move(bool right) {
    basic_card* card = current_select_card.get();
    if (card)
        if (auto* v = card->line_2d.get()) v->can_show = false;
    if (card) leave_extra(*card);
    if (right)
        carousel_container->_right();
    else
        carousel_container->_left();
    if (change_photo->is_playing()) change_photo->stop();
    change_photo->play("change");
    if (card)
        if (auto* p = card->music_card.get()) p->stop();
    restart_info();
    music_prepare->start();
}

void wutai::_on_texture_button_2_button_down() {
    move(true);
}

void wutai::_on_texture_button_button_down() {
    move(false);
}

void wutai::_on_back_button_down() {
    back_action();
}

void wutai::open_selected() {
    if (auto* card = dynamic_cast<basic_card*>(carousel_container->selected_card())) card->open();
}

void wutai::input(lf::InputEvent& e) {
    if (e.type == lf::InputType::PointerWheel) {
        if (e.wheel == 0) return;
        e.handled = true;
        move(e.wheel < 0);
        return;
    }
    if (e.type == lf::InputType::Key && e.pressed &&
        (e.key == lf::key::Home || e.key == lf::key::End)) {
        e.handled = true;
        jump(e.key == lf::key::End);
        return;
    }
    // The arrows, the lane keys and the gamepad's d-pad and shoulders all move as the buttons do.
    if (e.is_action_pressed(lf::action::ui_left) || e.is_action_pressed(kLeftLaneAction)) {
        e.handled = true;
        _on_texture_button_button_down();
    } else if (e.is_action_pressed(lf::action::ui_right) || e.is_action_pressed(kRightLaneAction)) {
        e.handled = true;
        _on_texture_button_2_button_down();
    } else if (e.is_action_pressed(lf::action::ui_accept)) {
        e.handled = true;
        open_selected();
    } else if (e.is_action_pressed(lf::action::ui_cancel)) {
        e.handled = true;
        _on_back_button_down();
    }
}

// --- card_basic_music ---------------------------------------------------------------------------

card_basic_music::card_basic_music(std::string name, CardMedia& media, const StageText& text)
    : wutai(std::move(name), media, text) {
    // The panel stands on an overlay layer above the stage.
    auto* overlay = add<lf::CanvasLayer>("overlay", 10);
    auto* panel = overlay->add<lf::Panel>("informtion_panel", Vec2{720, 112});
    panel->set_mouse_filter(lf::MouseFilter::Ignore);
    informtion_panel = panel->handle<lf::Panel>();
    // The panel's look is a picture of its own behind the texts, which fade as one picture.
    auto* frame = panel->add<lf::Panel>("frame", panel->size());
    frame->set_color(panel->color());
    frame->set_corner_radius(panel->corner_radius());
    frame->set_mouse_filter(lf::MouseFilter::Ignore);
    frame->set_flattened(true);
    info_frame_ = frame->handle<lf::Panel>();
    panel->set_color(Color(0, 0, 0, 0));
    panel->set_edge(Color(0, 0, 0, 0), 0);
    auto* body = panel->add<lf::Container>("body");
    body->set_flattened(true);
    info_body_ = body->handle<lf::Control>();

    const auto label = [&](const char* n, lf::Rect r, double size, Color c, lf::HAlign a) {
        return add_label(*body, n, "", r, size, c, a)->handle<lf::Label>();
    };
    music_label = label("music", {{28, 12}, {440, 46}}, 30, lf::palette::text, lf::HAlign::Left);
    composer_label =
        label("composer", {{470, 16}, {222, 40}}, 19, lf::palette::text_dim, lf::HAlign::Right);
    add_label(*body, "score_caption", tr("最高分"), {{28, 64}, {96, 36}}, 16,
              lf::palette::text_dim);
    score_label = label("score", {{110, 62}, {220, 40}}, 26, lf::palette::gold, lf::HAlign::Left);
    add_label(*body, "hited_caption", tr("最大连击"), {{372, 64}, {110, 36}}, 16,
              lf::palette::text_dim);
    hited_label = label("hited", {{470, 62}, {222, 40}}, 26, lf::palette::gold, lf::HAlign::Left);

    auto* info = add<lf::AnimationPlayer>("change_information");
    lf::Animation anima("anima", 0.34);
    anima.track<double>(
        [this](const double& a) {
            if (auto* b = info_body_.get()) b->set_opacity(a);
        },
        {{0.0, 1.0, lf::Ease::SineInOut}, {0.12, 0.0, lf::Ease::SineInOut}, {0.34, 1.0}});
    anima.call(0.12, [this] {
        give_label();
        change_label();
    });
    info->add(std::move(anima));
    change_information = info->handle<lf::AnimationPlayer>();
    build_run_panel(*overlay);
}

void card_basic_music::build_run_panel(lf::CanvasLayer& overlay) {
    // A small panel of its own beside the info panel, in the same look: the rate on top, the
    // replay under it. Its buttons take no keyboard focus, like every stage control; the keys
    // are Up/Down and R.
    const Vec2 size{208, 112};
    auto* panel = overlay.add<lf::Panel>("run_panel", size);
    run_panel_ = panel->handle<lf::Panel>();
    add_label(*panel, "rate_caption", tr(run_text::kRate), {{18, 12}, {60, 36}}, 16,
              lf::palette::text_dim, lf::HAlign::Left);
    auto small_button = [&](const char* name, const char* caption, lf::Rect r, auto on_down) {
        auto* b = panel->add<lf::Button>(name, caption);
        b->set_rect(r);
        b->set_focus_mode(lf::FocusMode::None);
        b->button_down.connect(this, on_down);
        return b;
    };
    small_button("slower", "−", {{64, 12}, {34, 34}}, [this] { step_rate(-1); });
    small_button("faster", "+", {{162, 12}, {34, 34}}, [this] { step_rate(1); });
    rate_label_ = add_label(*panel, "rate", "", {{98, 10}, {64, 38}}, 20, lf::palette::gold,
                            lf::HAlign::Center)
                      ->handle<lf::Label>();
    auto* watch = small_button("watch_replay", tr(run_text::kWatchReplay), {{14, 60}, {180, 40}},
                               [this] { watch_replay(); });
    watch->caption_style().size = 15;
    watch_button_ = watch->handle<lf::Button>();
}

double card_basic_music::rate() const {
    const auto* plan = tree() ? tree()->find_service<RunPlan>() : nullptr;
    return plan ? plan->rate() : 1.0;
}

void card_basic_music::step_rate(int steps) {
    auto* plan = tree() ? tree()->find_service<RunPlan>() : nullptr;
    if (!plan) return;
    // Clamped at both ends: a step past them leaves the rate where it is.
    plan->set_rate(plan->rate() + steps * RunPlan::kRateStep);
    show_rate();
    lf::log_info("next run's rate: %.2f", plan->rate());
}

void card_basic_music::show_rate() {
    if (auto* l = rate_label_.get()) l->set_text(run_text::rate(rate()));
}

namespace {

std::vector<std::filesystem::path> kept_runs(const lf::Node& stage, const std::string& title) {
    const auto* world = WorldScr::of(&stage);
    if (!world || title.empty()) return {};
    return ReplayStore(world->data_dir()).of_song(title);
}

}  // namespace

void card_basic_music::show_replay_state() {
    lf::Button* b = watch_button_.get();
    if (!b) return;
    const bool any = !kept_runs(*this, music).empty();
    b->set_caption(tr(any ? run_text::kWatchReplay : run_text::kNoReplay));
    b->set_disabled(!any);
}

bool card_basic_music::watch_replay() {
    auto* card = dynamic_cast<card_music_show*>(current_select_card.get());
    auto* plan = tree() ? tree()->find_service<RunPlan>() : nullptr;
    if (!card || !plan) return false;
    const SongEntry* song = catalogue_ ? catalogue_->find_by_title(card->music_name) : nullptr;
    for (const auto& file : kept_runs(*this, card->music_name)) {
        std::string why;
        auto r = ReplayStore::load(file, why);
        if (r) why = unplayable_reason(*r, song);
        if (r && !why.empty()) why = file.string() + ": " + why;
        if (!why.empty()) {
            // Named and passed over, never played half.
            lf::log_error("cannot play %s; skipped", why.c_str());
            continue;
        }
        plan->set_replay(std::make_shared<const Replay>(std::move(*r)));
        card->open();
        return true;
    }
    return false;
}

void card_basic_music::input(lf::InputEvent& e) {
    if (e.type == lf::InputType::PointerWheel && e.wheel != 0) {
        // The wheel over the run panel sets the rate; anywhere else it moves the carousel.
        if (const lf::Panel* p = run_panel_.get();
            p && lf::Rect{{0, 0}, p->size()}.contains(p->to_local(e.pos))) {
            e.handled = true;
            step_rate(e.wheel > 0 ? 1 : -1);
            return;
        }
    }
    if (e.is_action_pressed(lf::action::ui_up) || e.is_action_pressed(lf::action::ui_down)) {
        e.handled = true;
        step_rate(e.is_action_pressed(lf::action::ui_up) ? 1 : -1);
        return;
    }
    if (e.is_action_pressed(kWatchReplayAction)) {
        e.handled = true;
        watch_replay();
        return;
    }
    wutai::input(e);
}

void card_basic_music::place(Vec2 visible) {
    wutai::place(visible);
    if (lf::Panel* p = informtion_panel.get()) {
        const double w = std::min(720.0, visible.x - 2 * kMargin);
        p->set_size({w, 112});
        if (lf::Panel* f = info_frame_.get()) f->set_size(p->size());
        // Under the carousel, clear of the rings and the bars below the card.
        p->set_position({std::round((visible.x - w) / 2), carousel_y(visible) + 224});
        // Beside it on the right, in the room the narrowest visible area still leaves.
        if (lf::Panel* r = run_panel_.get())
            r->set_position({p->position().x + w + 16, p->position().y});
    }
}

void card_basic_music::enter_info() {
    give_label();
    change_label();
}

void card_basic_music::give_label() {
    auto* card = dynamic_cast<card_music_show*>(current_select_card.get());
    if (!card) return;
    music = card->music_name;
    composer = card->composer;
    score = card->score;
    hited = card->hited;
}

void card_basic_music::change_label() {
    show_rate();
    show_replay_state();
    if (auto* l = music_label.get()) l->set_text(music);
    if (auto* l = composer_label.get()) l->set_text(composer);
    if (auto* l = score_label.get()) l->set_text(score);
    if (auto* l = hited_label.get()) l->set_text(hited);
}

void card_basic_music::_anima_label_play() {
    if (auto* a = change_information.get()) a->resume();
}

void card_basic_music::preview_extra(basic_card& card) {
    if (auto* song = dynamic_cast<card_music_show*>(&card)) song->set_can_xuanzhuan(true);
}

void card_basic_music::leave_extra(basic_card& card) {
    if (auto* song = dynamic_cast<card_music_show*>(&card)) song->set_can_xuanzhuan(false);
}

void card_basic_music::restart_info() {
    if (auto* a = change_information.get()) {
        a->stop();
        a->play("anima");
    }
}

}  // namespace lanefall
