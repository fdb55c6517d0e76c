// Where lanes, zones and notes sit on the 1280x720 base area, and why.
#pragma once

#include "engine/math/math.hpp"

namespace lanefall::geometry {

// Notes fall this fast and are created this long before their chart time, so at their chart time
// they are 650 units below the spawn point.
inline constexpr double kNoteSpeed = 500.0;
inline constexpr double kHitDistance = 650.0;

// The hit window: 100 ms early and 100 ms late around the 650-unit point, that is 50 units above
// and 50 below it. The note's body is a thin strip so the window is set by the zone, not by the
// note's picture: a note counts as inside while its centre lies within 600..700 units of fall.
inline constexpr double kEarlySeconds = 0.100;
inline constexpr double kLateSeconds = 0.100;
inline constexpr double kBodyHeight = 4.0;
inline constexpr double kZoneTop = kHitDistance - kEarlySeconds * kNoteSpeed + kBodyHeight / 2;
inline constexpr double kZoneBottom = kHitDistance + kLateSeconds * kNoteSpeed - kBodyHeight / 2;

// The kill zone starts well below the hit zone, so a note has always left its hit zone (and been
// judged) before it is destroyed: 60 units of fall, about two frames at the slowest step budget.
inline constexpr double kKillTop = kZoneBottom + 60.0;
inline constexpr double kKillHeight = 400.0;

// Lanes, in base-area coordinates. The spawn points sit just above the top edge so notes slide in.
inline constexpr double kSpawnY = -40.0;
inline constexpr double kHitLineY = kSpawnY + kHitDistance;  // 610
inline constexpr double kLaneWidth = 150.0;
inline constexpr double kLeftLaneX = 640.0 - 95.0;  // lane centres
inline constexpr double kRightLaneX = 640.0 + 95.0;
inline constexpr lf::Vec2 kNoteSize{132.0, 28.0};

}  // namespace lanefall::geometry
