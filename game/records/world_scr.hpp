// WorldScr: the records and settings service — best scores and combos, data.sav and config.ini.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/node.hpp"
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
    // How many runs besides each song's best the replays folder keeps; `[replays] keep` in
    // config.ini. Nothing when the file does not say (the replays' own default holds).
    std::optional<int> replays_keep;

    // Runs the start step once: content scaling, load_config(), then load_game(), so the records
    // are in memory whichever screen comes first.
    void on_enter() override;

    // A read-only service reads both files but writes nothing: the data folder belongs to
    // another running game.
    void set_read_only(bool on) { read_only_ = on; }
    bool read_only() const { return read_only_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }

    // The service in the tree `any` belongs to; null when there is none.
    static WorldScr* of(const lf::Node* any);

  private:
    void ensure_data_dir() const;

    std::filesystem::path data_dir_;
    BusVolumes& buses_;
    std::function<void()> apply_content_scaling_;
    bool started_ = false;
    bool read_only_ = false;
    bool config_unusable_ = false;
    bool bad_save_reported_ = false;
};

// The save file's text for these records: one object with exactly "high_hited" and "max_score".
// Values that are not digit texts are written as "0", so the file only ever holds digit strings.
std::string records_to_json(const RecordMap& high_hited, const RecordMap& max_score);

struct ParsedRecords {
    RecordMap high_hited;
    RecordMap max_score;
};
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
    std::optional<int> replays_keep;  // [replays] keep, brought into 0..kMaxReplaysKept
};
ConfigVolumes config_from_ini(std::string_view text);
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
