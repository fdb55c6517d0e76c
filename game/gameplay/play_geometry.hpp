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

// Where the rest of the play screen sits. Field units are those of the lanes above; the field is
// scaled to the window's height (see fit_play_layout), the corners are not.
namespace lanefall::layout {

using namespace geometry;

// The field: a 1280x720 area around the lanes, scaled up to fill a taller window's height but
// never so far that it stops fitting the width.
inline constexpr lf::Vec2 kFieldSize{1280.0, 720.0};
inline constexpr double kFieldCentreX = 640.0;
inline constexpr double kFieldMinWidth = 660.0;  // the well, its soft sides and a margin
// The shaded well behind the lanes, with its soft sides.
inline constexpr double kWellMargin = 30.0;
inline constexpr double kWellSoftSide = 90.0;
inline constexpr double kWellLeft = kLeftLaneX - kLaneWidth / 2 - kWellMargin;
inline constexpr double kWellWidth = kRightLaneX - kLeftLaneX + kLaneWidth + 2 * kWellMargin;
// The lane buttons: their rectangle around the hit line and the key pad inside.
inline constexpr double kButtonTop = kHitLineY - 40.0;
inline constexpr double kButtonHeight = 130.0;
inline constexpr lf::Vec2 kPadOffset{10.0, 58.0};
inline constexpr lf::Vec2 kPadSize{kLaneWidth - 20.0, 54.0};
// "GOOD" and "MISS" above the hit line; the combo above both lanes.
inline constexpr lf::Vec2 kJudgeSize{kLaneWidth + 40.0, 50.0};
inline constexpr double kJudgeCentreY = kHitLineY - 95.0;
inline constexpr lf::Vec2 kComboSize{420.0, 70.0};
inline constexpr double kComboCentreY = 285.0;
// How far the backdrop reaches past the window's edges.
inline constexpr double kBackdropBleed = 100.0;
// The corners, in canvas units from the window's edges.
inline constexpr double kCornerMargin = 40.0;
inline constexpr lf::Vec2 kScoreSize{400.0, 44.0};
inline constexpr double kScoreTop = 34.0;
inline constexpr lf::Vec2 kTitlePos{kCornerMargin, 40.0};
inline constexpr lf::Rect kPauseButton{{kCornerMargin, 84.0}, {56.0, 52.0}};
inline constexpr double kProgressHeight = 4.0;
// The overlays' panels, centred in the window.
inline constexpr lf::Vec2 kPausePanelSize{480.0, 320.0};
inline constexpr lf::Vec2 kResultsPanelSize{1040.0, 600.0};
inline constexpr lf::Vec2 kCountdownSize{400.0, 220.0};
// The veils that dim the field: lightly under the countdown, so the lanes can be read before the
// song starts; well under the pause panel; most under the results, which end the run.
inline constexpr lf::Color kCountdownVeil = lf::Color::hex(0x05060F, 0.45f);
inline constexpr lf::Color kPauseVeil = lf::Color::hex(0x05060F, 0.82f);
inline constexpr lf::Color kResultsVeil = lf::Color::hex(0x05060F, 0.9f);

}  // namespace lanefall::layout
