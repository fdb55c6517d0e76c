// What the next run of a song is played with: the rate chosen on a stage or on the command line,
// and a replay to play back instead of the player's presses. A tree service, so the stages set
// it and the play screens read it without knowing each other.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/scene_tree.hpp"
#include "game/replay/replay.hpp"

namespace lanefall {

// The action that plays the selected song's kept run on a stage: R, the gamepad's west button.
inline constexpr const char* kWatchReplayAction = "watch_replay";

class RunPlan : public lf::TreeService {
  public:
    explicit RunPlan(lf::SceneTree& /*tree*/) {}

    static constexpr double kMinRate = 0.5;
    static constexpr double kMaxRate = 1.5;
    static constexpr double kRateStep = 0.05;

    // Into the range, on the 0.05 grid.
    static double clamp_rate(double r) {
        if (!std::isfinite(r)) return 1.0;
        return std::clamp(std::round(r / kRateStep) * kRateStep, kMinRate, kMaxRate);
    }
    // A rate the game plays: in the range and on the grid (a replay at any other is refused).
    static bool playable(double r) { return in_range(r) && std::abs(r - clamp_rate(r)) < 1e-9; }
    static bool in_range(double r) {
        return std::isfinite(r) && r >= kMinRate - 1e-9 && r <= kMaxRate + 1e-9;
    }

    double rate() const { return rate_; }
    void set_rate(double r) { rate_ = clamp_rate(r); }

    // The replay the next play screen of its song plays; taken once.
    void set_replay(std::shared_ptr<const Replay> r) { replay_ = std::move(r); }
    std::shared_ptr<const Replay> take_replay(const std::string& song) {
        if (!replay_ || replay_->song != song) return nullptr;
        return std::exchange(replay_, nullptr);
    }

  private:
    double rate_ = 1.0;
    std::shared_ptr<const Replay> replay_;
};

}  // namespace lanefall
