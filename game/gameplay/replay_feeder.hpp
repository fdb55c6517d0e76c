// Plays a kept run's presses into the play screen's judge, each in the frame the run judged it:
// after the clock has counted a frame, every press up to the moment the next frame's input will
// be read at goes in, against the notes as that input would find them.
#pragma once

#include <memory>

#include "engine/core/handle.hpp"
#include "engine/core/node.hpp"
#include "game/gameplay/basic_scene.hpp"
#include "game/gameplay/song_clock.hpp"
#include "game/replay/replay.hpp"

namespace lanefall {

class ReplayFeeder : public lf::Node {
  public:
    ReplayFeeder(std::shared_ptr<const Replay> replay, lf::Handle<SongClock> clock)
        : lf::Node("replay_feeder"), replay_(std::move(replay)), clock_(std::move(clock)) {}

    // Added after the clock, so it runs once the clock has counted this frame.
    void update(double /*dt*/) override {
        auto* scene = dynamic_cast<basic_scene*>(parent());
        const SongClock* clock = clock_.get();
        if (!scene || !clock || !replay_) return;
        const std::int64_t now = Replay::ticks(clock->time());
        const auto& presses = replay_->presses;
        while (next_ < presses.size() && presses[next_].at <= now) {
            const Replay::Press& p = presses[next_++];
            scene->judge({p.right ? Lane::right : Lane::left, Replay::seconds(p.at)});
        }
    }

    std::size_t delivered() const { return next_; }

  private:
    std::shared_ptr<const Replay> replay_;
    lf::Handle<SongClock> clock_;
    std::size_t next_ = 0;
};

}  // namespace lanefall
