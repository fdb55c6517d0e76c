// WorldScr: the records and settings service — best scores and combos, data.sav and config.ini.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/node.hpp"
#include "game/records/data_folder_lock.hpp"
#include "game/records/game_settings.hpp"
#include "game/records/record_text.hpp"
#include "game/sound/bus_volumes.hpp"

namespace lanefall {

// Default linear volumes of the buses when config.ini does not give them.
inline constexpr double kDefaultMasterVolume = 0.5;
inline constexpr double kDefaultSfxVolume = 1.0;
inline constexpr double kDefaultBgmVolume = 1.0;
// The volume sliders' range; a settings value outside it is brought into it.
inline constexpr double kMinVolume = 0.0;
inline constexpr double kMaxVolume = 1.0;

// How the game runs, from config.ini, read once at start (before the window and the audio open).
inline constexpr int kDefaultFps = 60;
inline constexpr int kMinFps = 30;
inline constexpr int kMaxFps = 1000;
// The audio device's buffer; the default is what it was always asked for.
inline constexpr int kDefaultBufferFrames = 480;
inline constexpr int kMinBufferFrames = 128;
inline constexpr int kMaxBufferFrames = 4096;

class WorldScr : public lf::Node {
  public:
    static constexpr const char* kName = "WorldScr";

    // `data_dir` is the per-user data folder (created when missing); `buses` must outlive this
    // service; `apply_content_scaling` sets the window's content scaling in the start step.
    WorldScr(std::filesystem::path data_dir, BusVolumes& buses,
             std::function<void()> apply_content_scaling = {});

    // Best score and best combo per song title, as decimal texts. Public on purpose: cards and
    // play screens read, bootstrap and raise entries directly.
    RecordMap max_score;
    RecordMap high_hited;

    // The bests of runs judged strictly, kept beside the standard ones ("strict" in data.sav).
    RecordMap strict_max_score;
    RecordMap strict_high_hited;
    // The bests a run under `j` is measured against.
    RecordMap& max_score_for(Judgement j) {
        return j == Judgement::strict ? strict_max_score : max_score;
    }
    RecordMap& high_hited_for(Judgement j) {
        return j == Judgement::strict ? strict_high_hited : high_hited;
    }

    const std::filesystem::path SAVE_PATH;    // <data_dir>/data.sav
    const std::filesystem::path CONFIG_PATH;  // <data_dir>/config.ini

    // Writes both maps to data.sav, replacing it whole. A failure leaves the old file whole and the
    // maps untouched. A present file that could not be loaded is first moved aside to a name of
    // its own, data.sav.bad-<UTC time>, so no kept copy is ever replaced.
    void save_game();
    // Replaces both maps from data.sav when it holds a valid records object; otherwise changes
    // nothing.
    void load_game();

    // Sets the three buses from config.ini, each from its key or its default, within the sliders'
    // range, and reads the player's kept audio offset.
    void load_config();
    // Writes the three buses' current volumes to config.ini, replacing it whole, with the kept
    // audio offset in a section of its own.
    void save_config();

    // The audio offset the calibration page kept, in milliseconds (positive: later notes);
    // `[calibration] offset_ms` in config.ini. Nothing when none was kept.
    std::optional<double> calibration_offset_ms;
    // `[audio] buffer_frames` as the file gave it (in range), written back with every save; it
    // takes effect at the next start (so does `[display] fps`, which the gameplay page keeps).
    std::optional<int> buffer_frames;

    // The gameplay page's settings ([controls], [play], [interface], [display]).
    GameSettings settings;
    // Puts the settings to work: the lanes' keys in the tree's input map, the display through
    // the hook below. Runs after load_config() and after every change the page makes.
    void apply_settings();
    // Called with the display settings whenever they are applied (the app reaches the window).
    std::function<void(const DisplayPrefs&)> on_display;
    // Applies and keeps the settings at once: apply_settings(), then save_config().
    void change_settings(const GameSettings& next);
    // The title of the song last finished, so its album stage opens on its card.
    std::string last_played;
    // The next play screen opens without the reveal: the retry key restarts the song at once.
    bool quick_restart = false;
    // How many runs besides each song's best the replays folder keeps; `[replays] keep` in
    // config.ini. Nothing when the file does not say (the replays' own default holds).
    std::optional<int> replays_keep;

    // Runs the start step once: content scaling, load_config(), then load_game(), so the records
    // are in memory whichever screen comes first.
    void on_enter() override;

    // A read-only service reads both files but writes nothing.
    void set_read_only(bool on) { read_only_ = on; }
    // The data folder's lock (null: no lock, this service writes). Until the lock is held the
    // service writes nothing, and every save first tries to take it again: a second game takes
    // over the folder once the first has quit, merging the records the file holds by then.
    void set_lock(DataFolderLock* lock) { lock_ = lock; }
    // Writes nothing now: read-only, or the folder's lock is not held.
    bool read_only() const { return read_only_ || (lock_ && !lock_->held()); }
    // Whether a save now would write, taking the folder's lock when it has come free.
    bool can_save();
    // Why nothing is saved, for the screens: Held when saves are written.
    DataFolderLock::State lock_state() const {
        return lock_ ? lock_->state() : DataFolderLock::State::Held;
    }
    const std::filesystem::path& data_dir() const { return data_dir_; }

    // The service in the tree `any` belongs to; null when there is none.
    static WorldScr* of(const lf::Node* any);

  private:
    void ensure_data_dir() const;

    // On taking over the folder: the other game may have saved since this one loaded.
    void merge_saved_records();

    std::filesystem::path data_dir_;
    BusVolumes& buses_;
    DataFolderLock* lock_ = nullptr;
    std::function<void()> apply_content_scaling_;
    bool started_ = false;
    bool read_only_ = false;
    bool config_unusable_ = false;
    bool config_failure_reported_ = false;
    // Sections of config.ini the game does not write itself, written back as they were read.
    std::string other_sections_;
    bool bad_save_reported_ = false;
};

// The save file's text for these records: one object with exactly "high_hited" and "max_score".
// Values that are not digit texts are written as "0", so the file only ever holds digit strings.
std::string records_to_json(const RecordMap& high_hited, const RecordMap& max_score);

struct ParsedRecords {
    RecordMap high_hited;
    RecordMap max_score;
    RecordMap strict_high_hited;  // the "strict" member's, empty when it has none
    RecordMap strict_max_score;
};
// The same with the strict bests in a "strict" member of their own, which readers of the two
// standard members alone pass over.
std::string records_to_json(const RecordMap& high_hited, const RecordMap& max_score,
                            const RecordMap& strict_high_hited, const RecordMap& strict_max_score);
// The records a save file's text holds, or nothing when it is not a JSON object with both
// members as objects. Text after the object makes it invalid; other members are ignored.
std::optional<ParsedRecords> records_from_json(std::string_view text);

// The settings file's text: section "audio" with "master", "sfx" and "bgm", in that order.
std::string config_to_ini(double master, double sfx, double bgm);

// The three volumes a settings text gives, each from its key in section "audio" or its default,
// within the sliders' range.
struct ConfigVolumes {
    double master, sfx, bgm;
    std::optional<double> offset_ms;  // [calibration] offset_ms, when it holds a usable value
    // [display] fps and [audio] buffer_frames, when within their ranges.
    std::optional<int> fps;
    std::optional<int> buffer_frames;
    // One line for each of those the file gives outside its range or not as a whole number.
    std::vector<std::string> refused;
    GameSettings settings;            // the gameplay page's sections
    std::vector<std::string> faults;  // one line per value that could not be used
    // The lines of sections the game does not write itself ([library], ...), as INI text.
    std::string others;
    std::optional<int> replays_keep;  // [replays] keep, brought into 0..kMaxReplaysKept
};
ConfigVolumes config_from_ini(std::string_view text);
// What the settings file sets for the run: the frame-rate cap and the audio buffer, each its
// default when the file does not give it (or gives it outside its range).
struct RunConfig {
    int fps = kDefaultFps;
    int buffer_frames = kDefaultBufferFrames;
    std::vector<std::string> refused;  // what the file gave and could not be used, one line each
};
RunConfig run_config_from_ini(std::string_view text);
// The same from the file in `data_dir`; a missing or unreadable file gives the defaults.
RunConfig read_run_config(const std::filesystem::path& data_dir);
// The kept audio offset's section of the settings file.
std::string calibration_to_ini(double offset_ms);
// A kept audio offset: a finite number of milliseconds from -500 to 500, or nothing.
std::optional<double> parse_offset_ms(std::string_view text);

// The most runs `[replays] keep` may ask for: each is a few tens of KB.
inline constexpr int kMaxReplaysKept = 10000;
// A whole number of replays to keep, brought into 0..kMaxReplaysKept, or nothing.
std::optional<int> parse_replays_keep(std::string_view text);

// A settings value as a linear volume: a finite, non-negative real number, or nothing.
std::optional<double> parse_volume(std::string_view text);

}  // namespace lanefall
