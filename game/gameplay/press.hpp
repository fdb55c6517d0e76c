// A lane press as the judge sees it: which lane, and the moment it happened on the lanes' clock
// (the song clock on a play screen). Everything that judges, shows or keeps a press reads it
// from here, never from the frame that delivered it.
#pragma once

namespace lanefall {

enum class Lane { left, right };

struct Press {
    Lane lane = Lane::left;
    double song_time = 0.0;  // seconds on the lanes' clock
};

// The lane's letter in the judgement log: "a" (left) or "d" (right).
inline const char* lane_letter(Lane l) {
    return l == Lane::left ? "a" : "d";
}

}  // namespace lanefall
