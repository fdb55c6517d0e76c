// Plays a kept run's presses into the play screen's judge. Each press is judged at its own
// moment, so it only has to arrive before the frame's misses pass that moment: the play screen
// feeds every press up to the clock as it stands, then misses what the clock has passed, exactly
// as the run's own frames judged them.
#pragma once

#include <cstddef>
#include <memory>

#include "game/gameplay/basic_scene.hpp"
#include "game/replay/replay.hpp"

namespace lanefall {

class ReplayFeeder {
  public:
    explicit ReplayFeeder(std::shared_ptr<const Replay> replay) : replay_(std::move(replay)) {}

    // Judges every kept press whose moment is `now` on the lanes' clock or before.
    void feed(basic_scene& scene, double now) {
        if (!replay_) return;
        const std::int64_t up_to = Replay::ticks(now);
        const auto& presses = replay_->presses;
        while (next_ < presses.size() && presses[next_].at <= up_to) {
            const Replay::Press& p = presses[next_++];
            scene.judge({p.right ? Lane::right : Lane::left, Replay::seconds(p.at)});
        }
    }

    std::size_t delivered() const { return next_; }

  private:
    std::shared_ptr<const Replay> replay_;
    std::size_t next_ = 0;
};

}  // namespace lanefall
