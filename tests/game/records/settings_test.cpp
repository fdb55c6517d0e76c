// config.ini and the start step: defaults, what the reader accepts, what the writer writes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "engine/core/scene_tree.hpp"
#include "game/records/world_scr.hpp"
#include "tests/support/records_fixture.hpp"

namespace lanefall {
namespace {

using testing::FakeBuses;
using testing::names_in;
using testing::read_text;
using testing::ScratchDir;
using testing::write_text;

class Settings : public ::testing::Test {
  protected:
    ScratchDir dir;
    FakeBuses buses;
    WorldScr world{dir.path(), buses};

    void expect_volumes(double master, double sfx, double bgm) {
        EXPECT_NEAR(buses.get_volume(lf::Bus::Master), master, 1e-6);
        EXPECT_NEAR(buses.get_volume(lf::Bus::Sfx), sfx, 1e-6);
        EXPECT_NEAR(buses.get_volume(lf::Bus::Music), bgm, 1e-6);
    }
};

TEST_F(Settings, StartStepScalesThenSetsAllBusesWithoutWritingAFile) {
    std::vector<std::string>& log = buses.log;
    lf::SceneTree tree;
    tree.root()->add_child(std::make_unique<WorldScr>(dir.path() / "fresh", buses,
                                                      [&log] { log.push_back("scale"); }));
    EXPECT_EQ(log, (std::vector<std::string>{"scale", "set 0", "set 1", "set 2"}));
    EXPECT_NEAR(buses.db(lf::Bus::Master), -6.0206, 1e-3);
    expect_volumes(0.5, 1, 1);
    EXPECT_NE(tree.root()->find("WorldScr"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "fresh" / "config.ini"));
}

// The records are in memory from the start, whatever screen comes first: a save made before any
// start screen has run must not write empty maps over the file.
TEST_F(Settings, StartStepLoadsTheRecordsToo) {
    write_text(dir.path() / "data.sav",
               R"({"high_hited": {"Other song": "99"}, "max_score": {"Other song": "321"}})");
    lf::SceneTree tree;
    auto* w = static_cast<WorldScr*>(
        tree.root()->add_child(std::make_unique<WorldScr>(dir.path(), buses)));
    EXPECT_EQ(w->max_score, (RecordMap{{"Other song", "321"}}));
    w->max_score["Played"] = "10";
    w->high_hited["Played"] = "2";
    w->save_game();
    WorldScr again(dir.path(), buses);
    again.load_game();
    EXPECT_EQ(again.max_score, (RecordMap{{"Other song", "321"}, {"Played", "10"}}));
}

TEST_F(Settings, ASettingsFileThatIsNoFileTakesTheDefaultsAndIsMovedAside) {
    for (const char* what : {"fifo", "device"}) {
        SCOPED_TRACE(what);
        std::filesystem::remove(world.CONFIG_PATH);
        if (std::string(what) == "fifo")
            ASSERT_EQ(::mkfifo(world.CONFIG_PATH.c_str(), 0644), 0);
        else
            std::filesystem::create_symlink("/dev/zero", world.CONFIG_PATH);
        buses.set_volume(lf::Bus::Master, 0.9);
        world.load_config();
        expect_volumes(0.5, 1, 1);
        world.save_config();
        EXPECT_TRUE(std::filesystem::is_regular_file(world.CONFIG_PATH));
        std::size_t kept = 0;
        for (const auto& name : names_in(dir.path())) kept += name.rfind("config.ini.bad-", 0) == 0;
        EXPECT_EQ(kept, std::string(what) == "fifo" ? 1u : 2u);
    }
}

// Every move aside is named, and a settings write that fails is said once, not at every step of
// a slider, until one succeeds again.
TEST_F(Settings, MovesAsideAndFailedWritesAreSaidOnce) {
    ASSERT_EQ(::mkfifo(world.CONFIG_PATH.c_str(), 0644), 0);
    world.load_config();
    ::testing::internal::CaptureStderr();
    world.save_config();
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("config.ini could not be read (not a regular file); kept as "),
              std::string::npos)
        << log;

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit none = saved;
    none.rlim_cur = 0;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    // Into a pipe: a captured file would fall under the file-size limit too.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::fflush(stderr);
    const int kept_stderr = ::dup(2);
    ::dup2(fds[1], 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    for (int step = 0; step < 3; ++step) world.save_config();
    setrlimit(RLIMIT_FSIZE, &saved);
    world.save_config();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    world.save_config();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
    std::fflush(stderr);
    ::dup2(kept_stderr, 2);
    ::close(kept_stderr);
    ::close(fds[1]);
    log.clear();
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) log.append(buf, std::size_t(n));
    ::close(fds[0]);
    const std::string said = "cannot write " + world.CONFIG_PATH.string();
    const auto first = log.find(said);
    ASSERT_NE(first, std::string::npos) << log;
    const auto second = log.find(said, first + 1);
    ASSERT_NE(second, std::string::npos) << "said again after a save that worked\n" << log;
    EXPECT_EQ(log.find(said, second + 1), std::string::npos) << log;
}

TEST_F(Settings, ReadsEachKeyOrTakesItsDefault) {
    const struct {
        std::string file;
        double master, sfx, bgm;
    } cases[] = {
        {"[audio]\nsfx=0.3\n", 0.5, 0.3, 1},
        {"[audio]\nmaster=1\nsfx=0\nbgm=0.25\n", 1, 0, 0.25},
        {"[audio]\nbgm = 0.75\nmaster = 0.2\n", 0.2, 1, 0.75},
        // other sections and keys mean nothing; the same keys elsewhere are not ours
        {"[video]\nmaster=0.1\n\n[audio]\n; hand note\nvolume=3\nmaster=0.4\n[x]\nbgm=0.1\n", 0.4,
         1, 1},
        {"\xef\xbb\xbf[audio]\r\nmaster=0.6\r\nbgm=0.9\r\n", 0.6, 1, 0.9},
        // beyond the sliders' range: brought into it, never applied or shown as more
        {"[audio]\nmaster=1e308\nsfx=1000\nbgm=1e6\n", 1, 1, 1},
        {"[audio]\nmaster=1.0000001\nsfx=2\nbgm=0.0000001\n", 1, 1, 0.0000001},
        // names are exact
        {"[Audio]\nmaster=0.1\n[audio]\nMASTER=0.1\n", 0.5, 1, 1},
        // hand-edited values that are not volumes take the default
        {"[audio]\nmaster=-1\nsfx=abc\nbgm=nan\n", 0.5, 1, 1},
        {"[audio]\nmaster=inf\nsfx=0.5x\nbgm=\n", 0.5, 1, 1},
        {"[audio]\nmaster=0x10\nsfx= \nbgm=1,5\n", 0.5, 1, 1},
        // malformed lines lose only themselves
        {"[audio\nmaster=0.1\n", 0.5, 1, 1},
        {"[audio]\nthis is not a key\nsfx=0.7\n", 0.5, 0.7, 1},
        {"", 0.5, 1, 1},
        {"\x01\x02garbage\n=\n[]\n", 0.5, 1, 1},
        // lines of any length: a long comment stays a comment to its end
        {"[audio]\n;" + std::string(198, 'x') + "master=0.2\n", 0.5, 1, 1},
        {"[audio]\n# " + std::string(100000, 'y') + " sfx=0.1\nbgm=0.3\n", 0.5, 1, 0.3},
        {"[audio]\nsfx" + std::string(5000, ' ') + "= 0.25\n", 0.5, 0.25, 1},
        {"[audio]\nmaster=0.7" + std::string(3000, '0') + "\n", 0.7, 1, 1},
        // comments after a section or a value, and the other separator
        {"[audio] ; the volumes\nmaster : 0.3 ; by hand\nsfx=0.6;x\n", 0.3, 1, 1},
        // a NUL byte loses only its own line
        {std::string("[audio]\nmaster=0.2\0junk\nsfx=0.4\n", 32), 0.5, 0.4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        write_text(world.CONFIG_PATH, c.file);
        world.load_config();
        expect_volumes(c.master, c.sfx, c.bgm);
    }
}

TEST_F(Settings, FirstSaveCreatesTheFileWithAllThreeKeysReadFromTheBuses) {
    world.load_config();
    buses.set_volume(lf::Bus::Sfx, 0.3);
    world.save_config();
    // The values come from the buses, kept to a millionth: the slider's 0.3, not the decibels'
    // 0.29999999999999993.
    const std::string text = read_text(world.CONFIG_PATH);
    EXPECT_EQ(text.rfind("[audio]\nmaster=", 0), 0u) << text;
    const auto value_of = [&](const std::string& key) {
        const auto at = text.find("\n" + key + "=");
        EXPECT_NE(at, std::string::npos) << key;
        const auto from = at + key.size() + 2;
        return text.substr(from, text.find('\n', from) - from);
    };
    EXPECT_NEAR(std::stod(value_of("master")), buses.get_volume(lf::Bus::Master), 1e-6);
    EXPECT_EQ(value_of("master"), "0.5");
    EXPECT_NEAR(std::stod(value_of("sfx")), buses.get_volume(lf::Bus::Sfx), 1e-6);
    EXPECT_EQ(value_of("sfx"), "0.3");
    EXPECT_EQ(std::stod(value_of("bgm")), 1.0);
    EXPECT_EQ(value_of("bgm"), "1");
    EXPECT_LT(text.find("master="), text.find("sfx="));
    EXPECT_LT(text.find("sfx="), text.find("bgm="));
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"config.ini"}));

    FakeBuses fresh;
    WorldScr other(dir.path(), fresh);
    other.load_config();
    EXPECT_NEAR(fresh.get_volume(lf::Bus::Sfx), buses.get_volume(lf::Bus::Sfx), 1e-6);
}

TEST_F(Settings, ZeroSilencesAndIsStoredAsZero) {
    world.load_config();
    buses.set_volume(lf::Bus::Music, 0.0);
    EXPECT_TRUE(std::isinf(buses.db(lf::Bus::Music)));
    world.save_config();
    EXPECT_NE(read_text(world.CONFIG_PATH).find("\nbgm=0\n"), std::string::npos);

    FakeBuses next_run;
    WorldScr world2(dir.path(), next_run);
    world2.load_config();
    EXPECT_EQ(next_run.get_volume(lf::Bus::Music), 0.0);
    EXPECT_TRUE(std::isinf(next_run.db(lf::Bus::Music)));
}

// The game's own sections are written anew (an unknown key in them goes); a section it does
// not write itself, such as [library], is kept as it was.
TEST_F(Settings, SaveRewritesItsOwnSectionsAndKeepsTheOthers) {
    write_text(world.CONFIG_PATH,
               "[video]\nwidth=9\n[audio]\nmaster=0.9\nextra=1\n[library]\nfolders = /a;/b\n");
    world.load_config();
    world.save_config();
    const std::string text = read_text(world.CONFIG_PATH);
    EXPECT_EQ(text.find("extra"), std::string::npos);
    // The volumes, then the gameplay page's own sections, then the others.
    const std::string audio = text.substr(0, text.find("\n\n[controls]\n") + 1);
    EXPECT_EQ(std::count(audio.begin(), audio.end(), '\n'), 4);
    EXPECT_EQ(text.substr(audio.size()),
              "\n" + settings_to_ini(GameSettings{}) +
                  "\n[video]\nwidth = 9\n\n[library]\nfolders = /a;/b\n");
}

}  // namespace
}  // namespace lanefall

namespace lanefall {
namespace {

TEST(CalibrationSetting, KeptInItsOwnSectionBesideTheVolumes) {
    testing::ScratchDir dir;
    testing::FakeBuses buses;
    WorldScr world{dir.path(), buses};
    const struct {
        const char* file;
        std::optional<double> offset;
    } cases[] = {
        {"[audio]\nmaster=0.4\n[calibration]\noffset_ms=23.5\n", 23.5},
        {"[calibration]\noffset_ms=-12\n", -12.0},
        {"[audio]\noffset_ms=30\n", std::nullopt},         // not its section
        {"[calibration]\noffset_ms=900\n", std::nullopt},  // beyond what a flag may set
        {"[calibration]\noffset_ms=soon\n", std::nullopt},
    };
    for (const auto& c : cases) {
        testing::write_text(world.CONFIG_PATH, c.file);
        world.load_config();
        EXPECT_EQ(world.calibration_offset_ms, c.offset) << c.file;
    }
    // A volume change rewrites the file whole and keeps the offset; the volumes read the same.
    world.calibration_offset_ms = -7.5;
    buses.set_volume(lf::Bus::Master, 1.0);
    world.save_config();
    EXPECT_EQ(testing::read_text(world.CONFIG_PATH),
              "[audio]\nmaster=1\nsfx=1\nbgm=1\n\n[calibration]\noffset_ms=-7.5\n\n" +
                  settings_to_ini(GameSettings{}));
    world.calibration_offset_ms.reset();
    world.load_config();
    EXPECT_EQ(world.calibration_offset_ms, -7.5);
    EXPECT_NEAR(buses.get_volume(lf::Bus::Master), 1.0, 1e-6);
}

}  // namespace
}  // namespace lanefall

namespace lanefall {
namespace {

TEST(RunSettings, FrameRateCapAndAudioBufferFromTheFileWithinTheirRanges) {
    const struct {
        const char* file;
        int fps, buffer;
        std::size_t refused;
    } cases[] = {
        {"", kDefaultFps, kDefaultBufferFrames, 0},
        {"[display]\nfps=144\n[audio]\nbuffer_frames=256\n", 144, 256, 0},
        {"[display]\nfps=30\n[audio]\nbuffer_frames=4096\n", 30, 4096, 0},
        {"[display]\nfps=1000\n[audio]\nbuffer_frames=128\n", 1000, 128, 0},
        // Outside the range, or no whole number: the default, and one line each.
        {"[display]\nfps=29\n", kDefaultFps, kDefaultBufferFrames, 1},
        {"[display]\nfps=1001\n[audio]\nbuffer_frames=127\n", kDefaultFps, kDefaultBufferFrames, 2},
        {"[display]\nfps=60.5\n[audio]\nbuffer_frames=lots\n", kDefaultFps, kDefaultBufferFrames,
         2},
        {"[audio]\nfps=144\n[display]\nbuffer_frames=256\n", kDefaultFps, kDefaultBufferFrames,
         0},  // not their sections
    };
    for (const auto& c : cases) {
        const RunConfig r = run_config_from_ini(c.file);
        EXPECT_EQ(r.fps, c.fps) << c.file;
        EXPECT_EQ(r.buffer_frames, c.buffer) << c.file;
        EXPECT_EQ(r.refused.size(), c.refused) << c.file;
    }
    EXPECT_NE(run_config_from_ini("[display]\nfps=9999\n").refused.at(0).find("from 30 to 1000"),
              std::string::npos);

    // A volume change rewrites the file and keeps both, so the next start still has them.
    testing::ScratchDir dir;
    testing::FakeBuses buses;
    WorldScr world{dir.path(), buses};
    testing::write_text(world.CONFIG_PATH, "[display]\nfps=240\n[audio]\nbuffer_frames=256\n");
    world.load_config();
    buses.set_volume(lf::Bus::Master, 0.25);
    world.save_config();
    const RunConfig kept = read_run_config(dir.path());
    EXPECT_EQ(kept.fps, 240);
    EXPECT_EQ(kept.buffer_frames, 256);
    EXPECT_NEAR(config_from_ini(testing::read_text(world.CONFIG_PATH)).master, 0.25, 1e-6);
}

}  // namespace
}  // namespace lanefall
