// The ids of the game's screens, used exactly as written. Which of them are the game's own (and
// so reserved) is what game/app's route table registers as fixed, not a list kept here.
#pragma once

namespace lanefall::screen_id {

inline constexpr const char* start = "ui_bujian/start";
inline constexpr const char* albums = "scene/专辑";
inline constexpr const char* options = "scene/options";
inline constexpr const char* calibration = "scene/calibration";
inline constexpr const char* gameplay = "scene/gameplay";
inline constexpr const char* thanks = "scene/thanks";
// The two album stages, as the catalogue names them.
inline constexpr const char* stage_up = "scene/wutai_scene/UP_music_beat";
inline constexpr const char* stage_no = "scene/wutai_scene/NO rightcopy_1";
// The stage of the player's own songs.
inline constexpr const char* stage_mine = "scene/wutai_scene/MY_music";

// Every song's play screen lives below this folder; its id comes from the catalogue.
inline constexpr const char* play_folder = "scene/music_play_scene/";
// The player's own songs' play screens, below play_folder.
inline constexpr const char* own_play_folder = "scene/music_play_scene/我的音乐/";

}  // namespace lanefall::screen_id
