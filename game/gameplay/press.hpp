// One press of a lane as the play screen judges it: which lane, and when on the song clock.
#pragma once

namespace lanefall {

enum class Lane { left, right };

struct Press {
    Lane lane = Lane::left;
    double moment = 0.0;  // seconds on the song clock, at the kept precision of a replay
};

}  // namespace lanefall
