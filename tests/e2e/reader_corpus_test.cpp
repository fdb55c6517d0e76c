// The real program over bad files: saves, settings and content folders from the reader corpus.
// Every case ends with a clear message or a graceful fallback, never a crash, a hang or a lost
// record; nothing sleeps, every run steps its own time for a few frames.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_stream.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/gameplay/autoplay.hpp"
#include "game/gameplay/countdown_overlay.hpp"
#include "game/records/data_folder_lock.hpp"
#include "tests/e2e/run.hpp"

namespace lanefall::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(LANEFALL_E2E_DIR) / ".." / "corpus";
const fs::path kContent = LANEFALL_TEST_CONTENT_DIR;

std::string sh_quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

std::string bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A short run on the dummy drivers, bounded by `timeout` so that a hang fails instead of stalling.
Result run_briefly(const std::string& args) {
    return run_command("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 60 '" +
                       std::string(LANEFALL_BIN) + "' --mute --step-dt 0.05 --frames 3 " + args);
}

void expect_no_crash(const Result& r) {
    EXPECT_NE(r.status, -1) << "killed: " << r.output;
    for (const char* sign : {"terminate", "Sanitizer", "runtime error", "Aborted", "Segmentation"})
        EXPECT_EQ(r.output.find(sign), std::string::npos) << sign << "\n" << r.output;
}

std::vector<std::string> files_in(const char* corpus) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(kCorpus / corpus))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string n = info.param;
    for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
}

std::vector<std::string> kept_copies(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("data.sav.bad-", 0) == 0)
            out.push_back(e.path().filename().string());
    return out;
}

// Each save of the corpus: the game starts and runs, says so when it cannot use the file, and
// leaves the file exactly as it was.
class SaveCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(SaveCorpus, TheGameRunsAndTheFileStaysAsItWas) {
    const auto dir = scratch_dir("save_" + test_name({GetParam(), 0}));
    const std::string before = bytes_of(kCorpus / "save" / GetParam());
    write_bytes(dir / "data.sav", before);
    const Result r = run_briefly("--data-dir " + sh_quoted(dir));
    expect_no_crash(r);
    EXPECT_EQ(r.status, 0) << r.output;
    const bool bad = GetParam().rfind("bad_", 0) == 0;
    EXPECT_EQ(r.output.find("holds no valid records") != std::string::npos, bad) << r.output;
    EXPECT_EQ(bytes_of(dir / "data.sav"), before);
    EXPECT_TRUE(kept_copies(dir).empty());
}

INSTANTIATE_TEST_SUITE_P(Files, SaveCorpus, ::testing::ValuesIn(files_in("save")), test_name);

class SettingsCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(SettingsCorpus, TheGameRunsAndTheFileStaysAsItWas) {
    const auto dir = scratch_dir("settings_" + test_name({GetParam(), 0}));
    const std::string before = bytes_of(kCorpus / "settings" / GetParam());
    write_bytes(dir / "config.ini", before);
    const Result r = run_briefly("--data-dir " + sh_quoted(dir));
    expect_no_crash(r);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(bytes_of(dir / "config.ini"), before);
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsCorpus, ::testing::ValuesIn(files_in("settings")),
                         test_name);

// A FIFO would block the game in open(), a link to an endless device would read until memory
// runs out: both files are left alone, named, and the game plays on its defaults.
TEST(ReaderCorpus, DataFilesThatAreNoFilesNeverBlockTheGame) {
    const auto dir = scratch_dir("no_files");
    ASSERT_EQ(::mkfifo((dir / "data.sav").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "config.ini");
    const Result r = run_briefly("--data-dir " + sh_quoted(dir));
    expect_no_crash(r);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("data.sav (not a regular file)"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_fifo(dir / "data.sav"));
    EXPECT_TRUE(fs::is_symlink(dir / "config.ini"));
}

// While one game holds the data folder, a second still plays but writes nothing and takes none
// of the first one's temporary files for stale; once the folder is free, the next game clears
// what a killed run left.
TEST(ReaderCorpus, ASecondGameOnTheSameFolderLeavesItAlone) {
    const auto dir = scratch_dir("second_game");
    write_bytes(dir / ".data.sav.tmp-a1B2c3", "half a save");
    {
        const DataFolderLock first(dir);
        ASSERT_TRUE(first.held());
        write_bytes(dir / ".data.sav.tmp-a1B2c3", "being written by the first game");
        const Result r = run_briefly("--data-dir " + sh_quoted(dir));
        expect_no_crash(r);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("another Lanefall is using"), std::string::npos) << r.output;
        EXPECT_TRUE(fs::exists(dir / ".data.sav.tmp-a1B2c3"));
    }
    const Result r = run_briefly("--data-dir " + sh_quoted(dir));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("another Lanefall"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / ".data.sav.tmp-a1B2c3"));
}

// A content folder that links every rendered file, for one case to break.
fs::path content_copy(const std::string& name) {
    const auto dir = scratch_dir("content_" + name) / "content";
    for (const auto& e : fs::recursive_directory_iterator(kContent)) {
        const auto to = dir / fs::relative(e.path(), kContent);
        if (e.is_directory())
            fs::create_directories(to);
        else
            fs::create_symlink(e.path(), to);
    }
    return dir;
}

void replace_with(const fs::path& file, const std::string& bytes) {
    fs::remove(file);
    write_bytes(file, bytes);
}

std::string catalogue_text() {
    return bytes_of(kContent / "catalogue.json");
}

struct ContentCase {
    std::string name;
    std::function<void(const fs::path&)> spoil;
    int status;                      // what the program ends with
    std::vector<std::string> names;  // what its message names, every fault at once
    long lines = 1;                  // one line a fault
};

const std::vector<ContentCase>& content_cases() {
    static const std::vector<ContentCase> cases = {
        {"options_music_missing",
         [](const fs::path& d) { fs::remove(d / "music/options.ogg"); },
         1,
         {"missing content file", "music/options.ogg"}},
        {"empty_song_picture",
         [](const fs::path& d) { replace_with(d / "pictures/songs/01_neon_rain.png", ""); },
         1,
         {"not a PNG image", "01_neon_rain.png"}},
        {"text_album_picture",
         [](const fs::path& d) { replace_with(d / "pictures/albums/album_up.png", "a picture"); },
         1,
         {"not a PNG image", "album_up.png"}},
        {"cut_short_background",
         [](const fs::path& d) {
             const auto f = d / "pictures/backgrounds/start_3.png";
             const std::string b = bytes_of(f);
             replace_with(f, b.substr(0, b.size() / 2));
         },
         1,
         {"PNG image cut short", "start_3.png"}},
        {"text_preview",
         [](const fs::path& d) { replace_with(d / "previews/02_pixel_heartbeat.ogg", "OggS?"); },
         1,
         {"02_pixel_heartbeat.ogg"}},
        {"headers_cut_sound",
         [](const fs::path& d) {
             const auto f = d / "sounds/hit.ogg";
             replace_with(f, bytes_of(f).substr(0, 200));
         },
         1,
         {"sounds/hit.ogg"}},
        {"fifo_recording",
         [](const fs::path& d) {
             fs::remove(d / "music/03_midnight_metro.ogg");
             ::mkfifo((d / "music/03_midnight_metro.ogg").c_str(), 0644);
         },
         1,
         {"not a regular file", "03_midnight_metro.ogg"}},
        {"endless_device_sound",
         [](const fs::path& d) {
             fs::remove(d / "sounds/tick.ogg");
             fs::create_symlink("/dev/zero", d / "sounds/tick.ogg");
         },
         1,
         {"not a regular file", "sounds/tick.ogg"}},
        {"three_faults_at_once",
         [](const fs::path& d) {
             fs::remove(d / "music/start.ogg");
             replace_with(d / "pictures/ui/note.png", "");
             replace_with(d / "previews/album_no.ogg", "");
         },
         1,
         {"music/start.ogg", "note.png", "album_no.ogg"},
         3},
        // The game has built-in clicks: a missing interface sound is no fault.
        {"interface_sound_missing",
         [](const fs::path& d) { fs::remove(d / "sounds/ui_press.ogg"); },
         0,
         {},
         0},
        {"catalogue_number_beyond_a_double",
         [](const fs::path& d) {
             std::string t = catalogue_text();
             t.insert(t.rfind('}'), ", \"unused\": 1e999");
             replace_with(d / "catalogue.json", t);
         },
         1,
         {"catalogue.json", "not valid JSON"}},
        {"catalogue_takes_the_start_screen",
         [](const fs::path& d) {
             auto doc = nlohmann::json::parse(catalogue_text());
             doc["songs"][4]["play_screen"] = "ui_bujian/start";
             replace_with(d / "catalogue.json", doc.dump());
         },
         1,
         {"catalogue.json", "is one of the game's own screens", "song 5"}},
        {"catalogue_empty_play_screen",
         [](const fs::path& d) {
             auto doc = nlohmann::json::parse(catalogue_text());
             doc["songs"][0]["play_screen"] = "";
             replace_with(d / "catalogue.json", doc.dump());
         },
         1,
         {"empty \"play_screen\"", "song 1"}},
        // Each file is checked as what it is used for, not by its name.
        {"song_music_is_a_picture",
         [](const fs::path& d) {
             auto doc = nlohmann::json::parse(catalogue_text());
             doc["songs"][2]["music"] = "pictures/songs/01_neon_rain.png";
             replace_with(d / "catalogue.json", doc.dump());
         },
         1,
         {"pictures/songs/01_neon_rain.png", "Ogg"}},
        {"preview_is_the_catalogue",
         [](const fs::path& d) {
             auto doc = nlohmann::json::parse(catalogue_text());
             doc["songs"][3]["preview"] = "catalogue.json";
             replace_with(d / "catalogue.json", doc.dump());
         },
         1,
         {"catalogue.json"}},
        {"picture_is_a_sound",
         [](const fs::path& d) {
             auto doc = nlohmann::json::parse(catalogue_text());
             doc["albums"][0]["picture"] = "sounds/hit.ogg";
             replace_with(d / "catalogue.json", doc.dump());
         },
         1,
         {"not a PNG image", "sounds/hit.ogg"}},
        {"music_at_two_to_the_31_hz",
         [](const fs::path& d) {
             replace_with(d / "music/05_starlight_runner.ogg",
                          bytes_of(kCorpus / "vorbis" / "rate_2_to_31.ogg"));
         },
         1,
         {"2147483648 Hz", "05_starlight_runner.ogg"}},
        {"catalogue_fifo",
         [](const fs::path& d) {
             fs::remove(d / "catalogue.json");
             ::mkfifo((d / "catalogue.json").c_str(), 0644);
         },
         1,
         {"catalogue.json", "not a regular file"}},
        {"catalogue_missing",
         [](const fs::path& d) { fs::remove(d / "catalogue.json"); },
         1,
         {"catalogue.json"}},
    };
    return cases;
}

std::vector<std::string> content_case_names() {
    std::vector<std::string> out;
    for (const auto& c : content_cases()) out.push_back(c.name);
    return out;
}

class ContentCorpus : public ::testing::TestWithParam<std::string> {};

TEST_P(ContentCorpus, IsRefusedAtStartNamingEveryFault) {
    const ContentCase* c = nullptr;
    for (const auto& k : content_cases())
        if (k.name == GetParam()) c = &k;
    ASSERT_NE(c, nullptr);
    const fs::path content = content_copy(c->name);
    c->spoil(content);
    const Result r = run_briefly("--assets " + sh_quoted(content) + " --data-dir " +
                                 sh_quoted(content.parent_path() / "data"));
    expect_no_crash(r);
    EXPECT_EQ(r.status, c->status) << r.output;
    for (const std::string& n : c->names) EXPECT_NE(r.output.find(n), std::string::npos) << n;
    // One line a fault, each saying what is wrong and where.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), c->lines) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Folders, ContentCorpus, ::testing::ValuesIn(content_case_names()),
                         test_name);

// A whole song through the real program, started at its play screen: the records of every other
// song survive the save, and a save the game cannot read is kept byte for byte beside.
TEST(ReaderCorpus, ARunStartedAtAPlayScreenKeepsEveryOtherRecord) {
    const Catalogue cat = load_catalogue(kContent / content::catalogue);
    const SongEntry* song = nullptr;
    double length = 1e9;
    for (const SongEntry& s : cat.songs) {
        auto stream = lf::VorbisStream::load(kContent / s.music);
        ASSERT_NE(stream, nullptr) << s.music;
        if (stream->length_seconds() < length) length = stream->length_seconds(), song = &s;
    }
    constexpr double kStep = 0.25;
    const double seconds = 0.5 + CountdownOverlay::kLength + length + Autoplay::kConfirmDelay + 1.5;
    // A demo run never saves, so the player confirms the results panel by hand: Enter on its
    // focused confirm button once the song has ended.
    const int end_frame = int(std::ceil((0.5 + CountdownOverlay::kLength + length) / kStep));
    auto play = [&](const fs::path& dir) {
        const std::string script = std::to_string(end_frame + 2) + " key Return\n";
        return run_command("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -s KILL 300 '" +
                           std::string(LANEFALL_BIN) + "' --mute --step-dt 0.25 " + "--frames " +
                           std::to_string(int(std::ceil(seconds / kStep))) + " --screen " +
                           sh_quoted(song->play_screen) + " --data-dir " + sh_quoted(dir) + " " +
                           input_script(dir.parent_path(), script));
    };

    const auto dir = scratch_dir("records_kept");
    write_bytes(dir / "data.sav",
                R"({"high_hited": {"Another song": "99"}, "max_score": {"Another song": "321"}})");
    Result r = play(dir);
    expect_no_crash(r);
    ASSERT_EQ(r.status, 0) << r.output;
    auto saved = nlohmann::json::parse(bytes_of(dir / "data.sav"));
    EXPECT_EQ(saved["max_score"]["Another song"], "321");
    EXPECT_EQ(saved["high_hited"]["Another song"], "99");
    EXPECT_TRUE(saved["max_score"].contains(song->music_name)) << saved.dump();

    // A rejected file: kept aside exactly, and a good file written in its place.
    const std::string bad = "{\"high_hited\": {\"\xff\": \"1\"}, \"max_score\": {\"A\": \"77\"}}";
    write_bytes(dir / "data.sav", bad);
    r = play(dir);
    expect_no_crash(r);
    ASSERT_EQ(r.status, 0) << r.output;
    const auto copies = kept_copies(dir);
    ASSERT_EQ(copies.size(), 1u) << r.output;
    EXPECT_EQ(bytes_of(dir / copies[0]), bad);
    saved = nlohmann::json::parse(bytes_of(dir / "data.sav"));
    EXPECT_TRUE(saved["max_score"].contains(song->music_name)) << saved.dump();
}

}  // namespace
}  // namespace lanefall::e2e
