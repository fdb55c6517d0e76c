/*
 * Plays a three-count over a frozen scene tree and lets the tree go when the count ends. The
 * constructor builds one animation, "ready?", that drives the number, veil, sounds and visibility
 * from a single timeline. Entering the tree runs pause(), which freezes and starts that timeline;
 * its last call runs _end(), which unfreezes. halt() cuts the timeline short of that call, so the
 * tree stays frozen until pause() plays it through.
 */
#include "game/gameplay/countdown_overlay.hpp"

#include "engine/anim/handle_setter.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/play_layout.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

CountdownOverlay::CountdownOverlay(std::shared_ptr<const lf::AudioStream> tick,
                                   std::shared_ptr<const lf::AudioStream> tick_go)
    : lf::CanvasLayer("countdown", play_layers::countdown) {
    // The overlay must keep running while the tree is frozen, or "ready?" would never reach the
    // call that ends the freeze.
    set_freeze_mode(lf::FreezeMode::Exempt);

    auto* veil = add<lf::ColorRect>("veil", lf::ContentScale::kBase, layout::kCountdownVeil);
    veil_ = veil->handle<lf::ColorRect>();
    auto* number = add<lf::Label>("number", "",
                                  lf::TextStyle{.size = 150,
                                                .color = lf::palette::text,
                                                .h_align = lf::HAlign::Center,
                                                .v_align = lf::VAlign::Center,
                                                .shadow = Color::hex(0x35E0FF, 0.45f),
                                                .shadow_offset = {0, 0}});
    number->set_size(layout::kCountdownSize);
    // Scaling works about the centre, so the number swells in place instead of away from a corner.
    number->set_pivot(layout::kCountdownSize / 2);
    number_ = number->handle<lf::Label>();

    auto* tick_player = add<lf::StreamPlayer>("tick", tick);
    tick_player->set_bus(lf::Bus::Sfx);
    auto* go_player = add<lf::StreamPlayer>("tick_go", tick_go);
    go_player->set_bus(lf::Bus::Sfx);
    // The handle is looked up when the sound is due, so a player that is gone by then is skipped.
    auto play = [](lf::Handle<lf::StreamPlayer> p) {
        return [p] {
            if (lf::StreamPlayer* s = p.get()) s->play();
        };
    };

    auto* player = add<lf::AnimationPlayer>("anima");
    lf::Animation ready("ready?", kLength);
    ready.track<std::string>(lf::set_via(number_, &lf::Label::set_text),
                             {{0.0, "3"}, {kBeat, "2"}, {2 * kBeat, "1"}});
    std::vector<lf::Key<Vec2>> scale;
    std::vector<lf::Key<double>> alpha;
    for (int i = 0; i < 3; ++i) {
        const double t = i * kBeat;
        // Each count lands big and settles, then fades towards the next.
        scale.push_back({t, {1.6, 1.6}, lf::Ease::SineOut});
        scale.push_back({t + 0.22, {1.0, 1.0}});
        alpha.push_back({t, 0.0, lf::Ease::SineOut});
        alpha.push_back({t + 0.12, 1.0});
        alpha.push_back({t + kBeat - 0.2, 1.0, lf::Ease::SineIn});
        // Ends just before the next count's key at opacity 0, so no two keys share a time: the
        // count at 0.75 holds from 0.87 to 1.3, reaches 0.15 at 1.499, and the next starts at 1.5.
        alpha.push_back({t + kBeat - 0.001, 0.15});
        ready.call(t, play(tick_player->handle<lf::StreamPlayer>()));
    }
    ready.track<Vec2>(lf::set_via(number_, &lf::CanvasItem::set_scale), std::move(scale));
    ready.track<double>(lf::set_via(number_, &lf::CanvasItem::set_opacity), std::move(alpha));
    // The veil stays full for two counts and clears during the last, from 1.5 to 2.25.
    ready.track<double>(lf::set_via(veil_, &lf::CanvasItem::set_opacity),
                        {{0.0, 1.0}, {2 * kBeat, 1.0, lf::Ease::SineInOut}, {kLength, 0.0}});
    // The player is this overlay's own child: it cannot outlive it.
    ready.track<bool>([this](const bool& v) { set_visible(v); }, {{0.0, true}, {kLength, false}});
    ready.call(kLength, [this, go = play(go_player->handle<lf::StreamPlayer>())] {
        go();
        _end();
    });
    player->add(std::move(ready));
    anima = player->handle<lf::AnimationPlayer>();
    set_visible(false);
}

void CountdownOverlay::on_enter() {
    pause();
}

void CountdownOverlay::pause() {
    if (tree()) tree()->set_frozen(true);
    // Without the stop, a "ready?" already running would carry on from where it is instead of
    // starting over at "3".
    anima->stop();
    anima->play("ready?");
}

void CountdownOverlay::_end() {
    if (tree()) tree()->set_frozen(false);
}

// The visibility track no longer runs after the stop, so the overlay is hidden by hand.
void CountdownOverlay::halt() {
    anima->stop();
    set_visible(false);
}

void CountdownOverlay::center_in(lf::Vec2 visible) {
    veil_->set_size(visible);
    // A little above the middle, where the eye rests over the lanes.
    number_->set_position(visible / 2 - layout::kCountdownSize / 2 - Vec2{0, 40});
}

}  // namespace lanefall
