// The ids of the fixed screens, used exactly as written.
#pragma once

#include <string_view>

namespace lanefall::screen_id {

inline constexpr const char* start = "ui_bujian/start";
inline constexpr const char* albums = "scene/专辑";
inline constexpr const char* options = "scene/options";
inline constexpr const char* calibration = "scene/calibration";
inline constexpr const char* gameplay = "scene/gameplay";
inline constexpr const char* thanks = "scene/thanks";
inline constexpr const char* stage_up = "scene/wutai_scene/UP_music_beat";
inline constexpr const char* stage_no = "scene/wutai_scene/NO rightcopy_1";
// The fixed screens above, which no song's play screen may take.
inline constexpr std::string_view fixed[] = {start, albums, options, thanks, stage_up, stage_no};

// Every song's play screen lives below this folder; its id comes from the catalogue.
inline constexpr const char* play_folder = "scene/music_play_scene/";

}  // namespace lanefall::screen_id
