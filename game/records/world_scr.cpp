// WorldScr: the records and settings service — best scores and combos, data.sav and config.ini.
#include "game/records/world_scr.hpp"

#include <ini.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "engine/core/scene_tree.hpp"
#include "engine/log/log.hpp"
#include "game/records/safe_file.hpp"

namespace lanefall {

namespace {

// SoundManager's Bus numbering.
constexpr int kMaster = 0;
constexpr int kSfx = 1;
constexpr int kBgm = 2;

using Json = nlohmann::json;

Json map_to_json(const RecordMap& map) {
    Json obj = Json::object();
    for (const auto& [title, value] : map) obj[title] = is_digit_text(value) ? value : "0";
    return obj;
}

// A hand-edited value may be a JSON number; a whole one keeps its count, anything else that is
// not a string reads as "0".
std::string value_text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) {
        return std::to_string(v.get<std::int64_t>());
    }
    return "0";
}

RecordMap json_to_map(const Json& obj) {
    RecordMap map;
    for (const auto& [title, value] : obj.items()) {
        std::string text = value_text(value);
        // Longer than any count: no score, and far too long to show.
        if (text.size() > kMaxRecordDigits) text = "0";
        map.emplace(title, std::move(text));
    }
    return map;
}

struct ConfigRead {
    std::optional<double> master, sfx, bgm, offset_ms;
    std::optional<int> replays_keep;
};

int on_ini_entry(void* user, const char* section, const char* name, const char* value) {
    if (section == nullptr || name == nullptr || value == nullptr) return 1;
    auto& out = *static_cast<ConfigRead*>(user);
    if (std::string_view(section) == "calibration" && std::string_view(name) == "offset_ms") {
        if (auto v = parse_offset_ms(value)) out.offset_ms = v;
        return 1;
    }
    if (std::string_view(section) == "replays" && std::string_view(name) == "keep") {
        if (auto v = parse_replays_keep(value)) out.replays_keep = v;
        return 1;
    }
    if (std::string_view(section) != "audio") return 1;
    const std::string_view key(name);
    std::optional<double>* slot = key == "master" ? &out.master
                                  : key == "sfx"  ? &out.sfx
                                  : key == "bgm"  ? &out.bgm
                                                  : nullptr;
    // A later valid line wins; an unusable one does not undo an earlier valid one.
    if (slot != nullptr) {
        if (auto v = parse_volume(value)) *slot = v;
    }
    return 1;
}

std::string format_volume(double v) {
    if (v == 0.0) return "0";  // also turns -0 into 0
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

}  // namespace

std::string records_to_json(const RecordMap& high_hited, const RecordMap& max_score) {
    Json doc = Json::object();
    doc["high_hited"] = map_to_json(high_hited);
    doc["max_score"] = map_to_json(max_score);
    // Raw UTF-8 for titles; a title that is not valid UTF-8 is written with replacement
    // characters rather than failing the whole save.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<ParsedRecords> records_from_json(std::string_view text) {
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    const auto hh = doc.find("high_hited");
    const auto ms = doc.find("max_score");
    if (hh == doc.end() || ms == doc.end() || !hh->is_object() || !ms->is_object()) {
        return std::nullopt;
    }
    return ParsedRecords{json_to_map(*hh), json_to_map(*ms)};
}

std::string config_to_ini(double master, double sfx, double bgm) {
    return "[audio]\nmaster=" + format_volume(master) + "\nsfx=" + format_volume(sfx) +
           "\nbgm=" + format_volume(bgm) + "\n";
}

std::string calibration_to_ini(double offset_ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", offset_ms);
    return std::string("[calibration]\noffset_ms=") + buf + "\n";
}

std::optional<double> parse_offset_ms(std::string_view text) {
    double v = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || stop != end || !std::isfinite(v) || v < -500.0 || v > 500.0)
        return std::nullopt;
    return v;
}

std::optional<int> parse_replays_keep(std::string_view text) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || stop != end) return std::nullopt;
    return std::clamp(v, 0, kMaxReplaysKept);
}

std::optional<double> parse_volume(std::string_view text) {
    double v = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || stop != end || !std::isfinite(v) || v < 0.0) return std::nullopt;
    return v == 0.0 ? 0.0 : v;
}

WorldScr::WorldScr(std::filesystem::path data_dir, BusVolumes& buses,
                   std::function<void()> apply_content_scaling)
    : lf::Node(kName),
      SAVE_PATH(data_dir / "data.sav"),
      CONFIG_PATH(data_dir / "config.ini"),
      data_dir_(std::move(data_dir)),
      buses_(buses),
      apply_content_scaling_(std::move(apply_content_scaling)) {}

WorldScr* WorldScr::of(const lf::Node* any) {
    if (!any || !any->tree()) return nullptr;
    return any->tree()->root()->find_as<WorldScr>(kName);
}

void WorldScr::ensure_data_dir() const {
    std::error_code ec;
    std::filesystem::create_directories(data_dir_, ec);
}

void WorldScr::on_enter() {
    if (started_) return;
    started_ = true;
    if (apply_content_scaling_) apply_content_scaling_();
    load_config();
    // Whatever screen comes first, a save never starts from empty maps and wipes the file.
    load_game();
}

void WorldScr::save_game() {
    if (read_only_) return;
    ensure_data_dir();
    const std::string text = records_to_json(high_hited, max_score);

    // A file the loader rejected may still hold records a player can recover by hand: it is
    // moved aside under a name of its own, never over an earlier kept copy.
    const ReadResult old = read_whole_file(SAVE_PATH);
    const bool rejected = (old.status == ReadStatus::Ok && !records_from_json(old.bytes)) ||
                          old.status == ReadStatus::Unreadable;
    if (rejected) {
        const auto kept = keep_aside(SAVE_PATH);
        if (!kept) {
            lf::log_error("cannot move the unreadable %s aside; the records are not saved",
                          SAVE_PATH.c_str());
            return;
        }
        lf::log_error("%s could not be read; kept as %s", SAVE_PATH.c_str(), kept->c_str());
    }
    if (!replace_file_atomically(SAVE_PATH, text))
        lf::log_error("cannot write %s; it keeps what it held", SAVE_PATH.c_str());
}

void WorldScr::load_game() {
    const ReadResult file = read_whole_file(SAVE_PATH);
    auto parsed = file.status == ReadStatus::Ok ? records_from_json(file.bytes) : std::nullopt;
    // A file that cannot be used is named once, not at every entry of the start screen.
    const bool bad =
        file.status == ReadStatus::Unreadable || (file.status == ReadStatus::Ok && !parsed);
    if (bad && !bad_save_reported_) {
        if (file.status == ReadStatus::Unreadable)
            lf::log_error("cannot read %s (%s); it is kept aside at the next save",
                          SAVE_PATH.c_str(), file.why.c_str());
        else
            lf::log_error("%s holds no valid records; it is kept aside at the next save",
                          SAVE_PATH.c_str());
    }
    bad_save_reported_ = bad;
    if (!parsed) return;
    high_hited = std::move(parsed->high_hited);
    max_score = std::move(parsed->max_score);
}

ConfigVolumes config_from_ini(std::string_view text) {
    ConfigRead read;
    // A malformed line only loses itself: inih goes on past errors, and what it read counts.
    // inih reads up to a NUL byte, so a string of its own ends there too.
    const std::string copy(text);
    ini_parse_string(copy.c_str(), on_ini_entry, &read);
    // The sliders cannot show or set more than their range, so neither can the file.
    auto in_range = [](std::optional<double> v, double fallback) {
        return std::clamp(v.value_or(fallback), kMinVolume, kMaxVolume);
    };
    return {in_range(read.master, kDefaultMasterVolume), in_range(read.sfx, kDefaultSfxVolume),
            in_range(read.bgm, kDefaultBgmVolume), read.offset_ms, read.replays_keep};
}

void WorldScr::load_config() {
    const ReadResult file = read_whole_file(CONFIG_PATH);
    config_unusable_ = file.status == ReadStatus::Unreadable;
    const ConfigVolumes v = config_from_ini(file.status == ReadStatus::Ok ? file.bytes : "");
    buses_.set_volume(kMaster, v.master);
    buses_.set_volume(kSfx, v.sfx);
    buses_.set_volume(kBgm, v.bgm);
    calibration_offset_ms = v.offset_ms;
    replays_keep = v.replays_keep;
}

void WorldScr::save_config() {
    if (read_only_) return;
    ensure_data_dir();
    // A settings "file" that is no file (a FIFO, a device, a huge file) is moved aside, not
    // replaced, like an unreadable save.
    if (config_unusable_ && read_whole_file(CONFIG_PATH).status == ReadStatus::Unreadable)
        keep_aside(CONFIG_PATH);
    config_unusable_ = false;
    std::string text =
        config_to_ini(buses_.get_volume(kMaster), buses_.get_volume(kSfx), buses_.get_volume(kBgm));
    if (calibration_offset_ms) text += "\n" + calibration_to_ini(*calibration_offset_ms);
    // Only a limit the player wrote is written back: the file is not grown by a default.
    if (replays_keep) text += "\n[replays]\nkeep=" + std::to_string(*replays_keep) + "\n";
    replace_file_atomically(CONFIG_PATH, text);
}

}  // namespace lanefall
