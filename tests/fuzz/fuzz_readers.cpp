// The readers under fuzzing: the save file, the settings file, the catalogue and Vorbis files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/vorbis_decoder.hpp"
#include "game/app/routes.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/lang/mo_file.hpp"
#include "game/records/world_scr.hpp"
#include "game/transition/screen_ids.hpp"
#include "tests/fuzz/fuzz_targets.hpp"

namespace lanefall::fuzz {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
    std::abort();
}

// Whatever loads comes back unchanged through a save, except values that are no count, which
// are written as "0".
int save(const std::uint8_t* data, std::size_t size) {
    const auto parsed = records_from_json(text(data, size));
    if (!parsed) return 0;
    for (const RecordMap* m : {&parsed->high_hited, &parsed->max_score})
        for (const auto& [title, value] : *m)
            require(value.size() <= kMaxRecordDigits,
                    "a loaded record text is no longer than a count");
    const auto again = records_from_json(records_to_json(parsed->high_hited, parsed->max_score));
    require(again.has_value(), "what the game writes, it reads back");
    auto expected = [](RecordMap m) {
        for (auto& [title, value] : m)
            if (!is_digit_text(value)) value = "0";
        return m;
    };
    require(again->high_hited == expected(parsed->high_hited), "high_hited survives a save");
    require(again->max_score == expected(parsed->max_score), "max_score survives a save");
    return 0;
}

// Every volume read lies in the sliders' range, and what the writer writes reads back exactly.
int settings(const std::uint8_t* data, std::size_t size) {
    const ConfigVolumes v = config_from_ini(text(data, size));
    for (double x : {v.master, v.sfx, v.bgm})
        require(std::isfinite(x) && x >= kMinVolume && x <= kMaxVolume, "volume within range");
    const ConfigVolumes back = config_from_ini(config_to_ini(v.master, v.sfx, v.bgm));
    require(back.master == v.master && back.sfx == v.sfx && back.bgm == v.bgm,
            "written volumes read back exactly");
    // The gameplay settings: whatever the file held, what is read is usable and writes back
    // exactly, with nothing to fault.
    const GameSettings& g = v.settings;
    require(g.play.note_time_s >= PlayPrefs::kMinNoteTime - 1e-9 &&
                g.play.note_time_s <= PlayPrefs::kMaxNoteTime + 1e-9,
            "note speed within range");
    require(g.display.fps >= DisplayPrefs::kMinFps && g.display.fps <= DisplayPrefs::kMaxFps,
            "frame cap within range");
    require(!g.controls.left.empty() && !g.controls.right.empty() && !g.controls.retry.empty(),
            "every action keeps a key");
    for (auto k : g.controls.left)
        require(g.controls.key_owner(k) == Binding::left, "no key twice");
    for (auto k : g.controls.right)
        require(g.controls.key_owner(k) == Binding::right, "no key twice");
    const ConfigVolumes again = config_from_ini(settings_to_ini(g));
    require(again.settings == g && again.faults.empty(), "written settings read back exactly");
    return 0;
}

// A catalogue of texts is read whole or refused; what is read has no empty original.
int mo(const std::uint8_t* data, std::size_t size) {
    const auto table = parse_mo(text(data, size));
    if (!table) return 0;
    for (const auto& [original, translation] : *table)
        require(!original.empty() && !translation.empty(), "entries whole");
    return 0;
}

// A catalogue either loads whole and sound or is refused with a CatalogueError; nothing else
// escapes the loader.
int catalogue(const std::uint8_t* data, std::size_t size) {
    Catalogue cat;
    try {
        cat = parse_catalogue(text(data, size), "fuzz.json", reserved_screen_ids());
    } catch (const CatalogueError&) {
        return 0;
    }
    std::set<std::string> titles, screens;
    for (const SongEntry& s : cat.songs) {
        require(!s.music_name.empty() && titles.insert(s.music_name).second, "titles unique");
        require(!s.play_screen.empty() && screens.insert(s.play_screen).second,
                "play screens unique and named");
        for (const std::string& id : fixed_screen_ids())
            require(s.play_screen != id, "no play screen takes a fixed screen's id");
        for (const AlbumEntry& a : cat.albums)
            require(s.play_screen != a.stage, "no play screen takes a stage's id");
        for (const auto* chart : {&s.a_value, &s.b_value})
            for (std::size_t i = 0; i < chart->size(); ++i) {
                require(std::isfinite((*chart)[i]) && (*chart)[i] >= 0, "chart times usable");
                require(i == 0 || (*chart)[i - 1] <= (*chart)[i], "charts in order");
            }
        require(cat.find_album(s.album_stage) != nullptr, "every song on a known stage");
    }
    return 0;
}

// Opening and decoding never crash, and the length a sound is given never exceeds by much what
// its data decodes to (a sound reserves its length up front).
int vorbis(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    auto dec = lf::VorbisDecoder::open(bytes, lf::kSampleRate);
    if (!dec) return 0;
    require(dec->source_rate() >= lf::VorbisDecoder::kMinSourceRate &&
                dec->source_rate() <= lf::VorbisDecoder::kMaxSourceRate,
            "an opened file has a real recording's rate");
    std::vector<float> out;
    // Bounded, so that a valid but endless-looking input cannot stall the fuzzer.
    while (out.size() < 2u * 20 * lf::kSampleRate && dec->decode_some(out)) {
    }
    const long long decoded = static_cast<long long>(out.size() / 2);
    require(dec->length_frames() >= 0, "a length is never negative");
    if (out.size() < 2u * 20 * lf::kSampleRate)
        require(dec->length_frames() <= decoded + 2 * 8192 + decoded / 2,
                "the length stays near what the data holds");
    auto sound = lf::Sound::decode_vorbis(bytes);
    if (sound) require(sound->length_frames() >= 0, "a sound has a length");
    return 0;
}

}  // namespace lanefall::fuzz
