#include "game/gameplay/countdown_overlay.hpp"

#include "engine/audio/stream_player.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/widgets.hpp"
#include "game/gameplay/play_layout.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

CountdownOverlay::CountdownOverlay(std::shared_ptr<const lf::AudioStream> tick,
                                   std::shared_ptr<const lf::AudioStream> tick_go)
    : lf::CanvasLayer("countdown", play_layers::countdown) {
    set_freeze_mode(lf::FreezeMode::Exempt);

    veil_ = add<lf::ColorRect>("veil", Vec2{4000, 4000}, Color::hex(0x05060F, 0.45f));
    number_ = add<lf::Label>("number", "",
                             lf::TextStyle{.size = 150,
                                           .color = lf::palette::text,
                                           .h_align = lf::HAlign::Center,
                                           .v_align = lf::VAlign::Center,
                                           .shadow = Color::hex(0x35E0FF, 0.45f),
                                           .shadow_offset = {0, 0}});
    number_->set_size({400, 220});
    number_->set_position({640 - 200, 360 - 150});
    number_->set_pivot({200, 110});

    auto* tick_player = add<lf::StreamPlayer>("tick", tick);
    tick_player->set_bus("SFX");
    auto* go_player = add<lf::StreamPlayer>("tick_go", tick_go);
    go_player->set_bus("SFX");

    anima = add<lf::AnimationPlayer>("anima");
    lf::Animation ready("ready?", kLength);
    ready.track<std::string>([this](const std::string& s) { number_->set_text(s); },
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
        alpha.push_back({t + kBeat - 0.001, 0.15});
        ready.call(t, [tick_player] { tick_player->play(); });
    }
    ready.track<Vec2>([this](const Vec2& s) { number_->set_scale(s); }, std::move(scale));
    ready.track<double>([this](const double& a) { number_->set_opacity(a); }, std::move(alpha));
    ready.track<double>([this](const double& a) { veil_->set_opacity(a); },
                        {{0.0, 1.0}, {2 * kBeat, 1.0, lf::Ease::SineInOut}, {kLength, 0.0}});
    ready.track<bool>([this](const bool& v) { set_visible(v); }, {{0.0, true}, {kLength, false}});
    ready.call(kLength, [this, go_player] {
        go_player->play();
        _end();
    });
    anima->add(std::move(ready));
    set_visible(false);
}

void CountdownOverlay::on_enter() {
    pause();
}

void CountdownOverlay::pause() {
    if (tree()) tree()->set_frozen(true);
    anima->stop();
    anima->play("ready?");
}

void CountdownOverlay::_end() {
    if (tree()) tree()->set_frozen(false);
}

void CountdownOverlay::center_in(lf::Vec2 visible) {
    number_->set_position({visible.x / 2 - 200, visible.y / 2 - 150});
}

}  // namespace lanefall
