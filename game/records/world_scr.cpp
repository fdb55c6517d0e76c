// WorldScr: the records and settings service — best scores and combos, data.sav and config.ini.
#include "game/records/world_scr.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "engine/core/scene_tree.hpp"
#include "engine/log/log.hpp"
#include "game/lang/lang.hpp"
#include "game/records/ini_text.hpp"
#include "game/records/safe_file.hpp"

namespace lanefall {

namespace {

// SoundManager's Bus numbering.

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
    std::optional<int> fps, buffer_frames;
    std::vector<std::string> refused;
    GameSettings settings;
    std::vector<std::string> faults;
    // Lines of sections this file's writer does not know ([library], ...), kept as they are.
    std::string others;
    std::string_view others_section;
    std::optional<int> replays_keep;
};

// A whole number within lo..hi for `slot`; anything else is refused with the range named.
void read_whole(std::string_view value, int lo, int hi, const char* where, std::optional<int>& slot,
                std::vector<std::string>& refused) {
    int v = 0;
    const char* end = value.data() + value.size();
    const auto [stop, ec] = std::from_chars(value.data(), end, v);
    if (ec == std::errc() && stop == end && v >= lo && v <= hi) {
        slot = v;
        return;
    }
    refused.push_back(std::string(where) + "=" + std::string(value.substr(0, 40)) +
                      " is not a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi));
}

// The sections this file's writer writes; any other is kept as the file had it.
bool written_here(std::string_view section) {
    for (std::string_view known :
         {"audio", "calibration", "controls", "play", "interface", "display", "replays"})
        if (section == known) return true;
    return false;
}

// What one settings line means. New sections and keys are one more branch here.
void on_ini_entry(const IniEntry& e, ConfigRead& out) {
    if (!written_here(e.section)) {
        if (e.section.empty()) return;
        if (e.section != out.others_section)
            out.others += (out.others.empty() ? "[" : "\n[") + std::string(e.section) + "]\n";
        out.others_section = e.section;
        out.others += std::string(e.key) + " = " + std::string(e.value) + "\n";
        return;
    }
    // The frame-rate cap is read at start, before the window, and by the gameplay page.
    if (e.section == "display" && e.key == "fps")
        read_whole(e.value, kMinFps, kMaxFps, "[display] fps", out.fps, out.refused);
    if (read_setting(out.settings, e.section, e.key, e.value, out.faults)) return;
    if (e.section == "calibration" && e.key == "offset_ms") {
        if (auto v = parse_offset_ms(e.value)) out.offset_ms = v;
        return;
    }
    if (e.section == "replays" && e.key == "keep") {
        if (auto v = parse_replays_keep(e.value)) out.replays_keep = v;
        return;
    }
    if (e.section != "audio") return;
    if (e.key == "buffer_frames") {
        read_whole(e.value, kMinBufferFrames, kMaxBufferFrames, "[audio] buffer_frames",
                   out.buffer_frames, out.refused);
        return;
    }
    std::optional<double>* slot = e.key == "master" ? &out.master
                                  : e.key == "sfx"  ? &out.sfx
                                  : e.key == "bgm"  ? &out.bgm
                                                    : nullptr;
    // A later valid line wins; an unusable one does not undo an earlier valid one.
    if (slot != nullptr) {
        if (auto v = parse_volume(e.value)) *slot = v;
    }
}

std::string format_volume(double v) {
    // Kept to a millionth: what the buses hand back of a slider's step (0.35 through decibels
    // and back is 0.3499999999999999) is stored as the step itself.
    v = std::round(v * 1e6) / 1e6;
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

std::string records_to_json(const RecordMap& high_hited, const RecordMap& max_score,
                            const RecordMap& strict_high_hited, const RecordMap& strict_max_score) {
    Json doc = Json::object();
    doc["high_hited"] = map_to_json(high_hited);
    doc["max_score"] = map_to_json(max_score);
    Json strict = Json::object();
    strict["high_hited"] = map_to_json(strict_high_hited);
    strict["max_score"] = map_to_json(strict_max_score);
    doc["strict"] = std::move(strict);
    return doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<ParsedRecords> records_from_json(std::string_view text) {
    // The JSON reader takes a NUL byte for the end of its input, so whatever follows it would go
    // unseen; in valid JSON a NUL can stand nowhere (only white space may follow the object).
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    const Json doc = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    const auto hh = doc.find("high_hited");
    const auto ms = doc.find("max_score");
    if (hh == doc.end() || ms == doc.end() || !hh->is_object() || !ms->is_object()) {
        return std::nullopt;
    }
    ParsedRecords out{json_to_map(*hh), json_to_map(*ms), {}, {}};
    // The strict bests are an addition: a save without them, or with a damaged member, still
    // loads its standard bests.
    if (const auto st = doc.find("strict"); st != doc.end() && st->is_object()) {
        const auto shh = st->find("high_hited");
        const auto sms = st->find("max_score");
        if (shh != st->end() && shh->is_object()) out.strict_high_hited = json_to_map(*shh);
        if (sms != st->end() && sms->is_object()) out.strict_max_score = json_to_map(*sms);
    }
    return out;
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

bool WorldScr::can_save() {
    if (read_only_) return false;
    if (!lock_ || lock_->held()) return true;
    if (!lock_->take()) return false;
    lf::log_error("%s is free again; this game saves its records and settings there from now on",
                  data_dir_.c_str());
    merge_saved_records();
    return true;
}

void WorldScr::merge_saved_records() {
    const ReadResult file = read_whole_file(SAVE_PATH);
    const auto parsed =
        file.status == ReadStatus::Ok ? records_from_json(file.bytes) : std::nullopt;
    if (!parsed) return;
    // Bests only grow: whichever game holds the higher one, it stays.
    auto merge = [](RecordMap& into, const RecordMap& saved) {
        for (const auto& [title, value] : saved) {
            auto [it, added] = into.emplace(title, value);
            if (!added && count_from_text(it->second) < count_from_text(value)) it->second = value;
        }
    };
    merge(max_score, parsed->max_score);
    merge(high_hited, parsed->high_hited);
}

void WorldScr::save_game() {
    if (!can_save()) return;
    ensure_data_dir();
    // Without strict runs the file keeps exactly its standard shape.
    const std::string text =
        strict_max_score.empty() && strict_high_hited.empty()
            ? records_to_json(high_hited, max_score)
            : records_to_json(high_hited, max_score, strict_high_hited, strict_max_score);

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
    strict_high_hited = std::move(parsed->strict_high_hited);
    strict_max_score = std::move(parsed->strict_max_score);
}

ConfigVolumes config_from_ini(std::string_view text) {
    ConfigRead read;
    // A malformed line only loses itself, whatever its length; the rest counts.
    read_ini(text, [&read](const IniEntry& e) { on_ini_entry(e, read); });
    // The sliders cannot show or set more than their range, so neither can the file.
    auto in_range = [](std::optional<double> v, double fallback) {
        return std::clamp(v.value_or(fallback), kMinVolume, kMaxVolume);
    };
    settle_controls(read.settings.controls, read.faults);
    return {in_range(read.master, kDefaultMasterVolume),
            in_range(read.sfx, kDefaultSfxVolume),
            in_range(read.bgm, kDefaultBgmVolume),
            read.offset_ms,
            read.fps,
            read.buffer_frames,
            std::move(read.refused),
            std::move(read.settings),
            std::move(read.faults),
            std::move(read.others),
            read.replays_keep};
}

RunConfig run_config_from_ini(std::string_view text) {
    ConfigVolumes v = config_from_ini(text);
    return {v.fps.value_or(kDefaultFps), v.buffer_frames.value_or(kDefaultBufferFrames),
            std::move(v.refused)};
}

RunConfig read_run_config(const std::filesystem::path& data_dir) {
    const ReadResult file = read_whole_file(data_dir / "config.ini");
    return run_config_from_ini(file.status == ReadStatus::Ok ? file.bytes : "");
}

void WorldScr::load_config() {
    const ReadResult file = read_whole_file(CONFIG_PATH);
    config_unusable_ = file.status == ReadStatus::Unreadable;
    const ConfigVolumes v = config_from_ini(file.status == ReadStatus::Ok ? file.bytes : "");
    buses_.set_volume(lf::Bus::Master, v.master);
    buses_.set_volume(lf::Bus::Sfx, v.sfx);
    buses_.set_volume(lf::Bus::Music, v.bgm);
    calibration_offset_ms = v.offset_ms;
    buffer_frames = v.buffer_frames;
    other_sections_ = v.others;
    replays_keep = v.replays_keep;
    settings = v.settings;
    // Named once at start; the next save writes the defaults in their place.
    for (const std::string& f : v.faults) lf::log_error("%s", f.c_str());
    apply_settings();
}

void WorldScr::apply_settings() {
    set_language(settings.interface.language);
    if (tree()) bind_controls(tree()->input_map(), settings.controls);
    if (on_display) on_display(settings.display);
}

void WorldScr::change_settings(const GameSettings& next) {
    settings = next;
    apply_settings();
    save_config();
}

void WorldScr::save_config() {
    if (!can_save()) return;
    ensure_data_dir();
    // A settings "file" that is no file (a FIFO, a device, a huge file) is moved aside, not
    // replaced, like an unreadable save.
    if (config_unusable_) {
        const ReadResult now = read_whole_file(CONFIG_PATH);
        if (now.status == ReadStatus::Unreadable) {
            if (const auto kept = keep_aside(CONFIG_PATH)) {
                lf::log_error("%s could not be read (%s); kept as %s", CONFIG_PATH.c_str(),
                              now.why.c_str(), kept->c_str());
            } else {
                // Said once: a slider calls this at every step.
                if (!config_failure_reported_)
                    lf::log_error("cannot move the unreadable %s aside; the settings are not saved",
                                  CONFIG_PATH.c_str());
                config_failure_reported_ = true;
                return;
            }
        }
    }
    config_unusable_ = false;
    std::string text =
        config_to_ini(buses_.get_volume(lf::Bus::Master), buses_.get_volume(lf::Bus::Sfx),
                      buses_.get_volume(lf::Bus::Music));
    if (buffer_frames) text += "buffer_frames=" + std::to_string(*buffer_frames) + "\n";
    if (calibration_offset_ms) text += "\n" + calibration_to_ini(*calibration_offset_ms);
    text += "\n" + settings_to_ini(settings);
    // Only a limit the player wrote is written back: the file is not grown by a default.
    if (replays_keep) text += "\n[replays]\nkeep=" + std::to_string(*replays_keep) + "\n";
    if (!other_sections_.empty()) text += "\n" + other_sections_;
    if (replace_file_atomically(CONFIG_PATH, text)) {
        config_failure_reported_ = false;
        return;
    }
    // Said once until a save succeeds again.
    if (!config_failure_reported_)
        lf::log_error("cannot write %s; the settings stay as it holds them", CONFIG_PATH.c_str());
    config_failure_reported_ = true;
}

}  // namespace lanefall
