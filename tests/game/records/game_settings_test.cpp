// The gameplay page's sections of config.ini, the strict bests in data.sav, and the keys the
// settings bind.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/scene_tree.hpp"
#include "engine/input/key_names.hpp"
#include "game/records/world_scr.hpp"
#include "tests/support/records_fixture.hpp"

namespace lanefall {
namespace {

using testing::FakeBuses;
using testing::read_text;
using testing::ScratchDir;
using testing::write_text;

// Follows GameSettings from config.ini text to WorldScr and on to the input map, and back to the
// file. config_from_ini alone is enough to check defaults and faults; change_settings and
// save_config write the file, load_config reads it, and adding a WorldScr to a scene tree puts its
// bindings to work. The strict records make a similar trip through data.sav with save_game and
// load_game. Each test has its own scratch folder, so a second WorldScr on that folder knows only
// what was put on disk.
struct GameSettingsFile : ::testing::Test {
    ScratchDir dir;
    FakeBuses buses;
};

TEST_F(GameSettingsFile, AbsentSectionsAreTodaysGame) {
    const ConfigVolumes v = config_from_ini("[audio]\nmaster=0.4\n");
    EXPECT_EQ(v.settings, GameSettings{});
    EXPECT_TRUE(v.faults.empty());
    const GameSettings d;
    // Spelled out value by value, because comparing with GameSettings{}, as the check above does,
    // cannot notice a changed default.
    EXPECT_EQ(d.controls.left, (std::vector<lf::key::Code>{lf::key::A, lf::key::F, lf::key::Left}));
    EXPECT_EQ(d.controls.right,
              (std::vector<lf::key::Code>{lf::key::D, lf::key::J, lf::key::Right}));
    EXPECT_DOUBLE_EQ(d.play.note_time_s, 1.3);
    EXPECT_EQ(d.play.judgement, Judgement::standard);
    EXPECT_EQ(d.interface.language, "zh");
}

TEST_F(GameSettingsFile, EverySettingRoundTripsThroughConfigIni) {
    WorldScr world(dir.path(), buses);
    world.load_config();
    GameSettings s;
    s.controls.left = {'s', ';', lf::key::Up};
    // A comma also separates the keys of a list, so the file has to spell this one out as Comma
    // for the line to read back.
    s.controls.right = {'k', ','};
    s.controls.pad_left = {lf::pad::A};
    s.controls.pad_right = {};
    s.controls.retry = {lf::key::Backspace};
    s.play = {0.55, Judgement::strict};
    s.interface.language = "en";
    s.display = {.fullscreen = true, .vsync = false, .fps = 144, .timing_meter = false};
    world.calibration_offset_ms = 12.5;
    // Writes the file by itself: no save_config follows, yet the text is read next. The
    // calibration offset has to be set before this call to be part of it.
    world.change_settings(s);

    const std::string text = read_text(world.CONFIG_PATH);
    // The audio and calibration sections stay first and as they were.
    EXPECT_EQ(text.rfind("[audio]\nmaster=", 0), 0u);
    EXPECT_NE(text.find("\n\n[calibration]\noffset_ms=12.5\n\n[controls]\n"), std::string::npos);
    for (const char* line :
         {"left = s, Semicolon, Up\n", "right = k, Comma\n", "pad_left = a\n", "pad_right = \n",
          "retry = Backspace\n", "note_time_s = 0.55\n", "judgement = strict\n", "language = en\n",
          "fullscreen = true\n", "vsync = false\n", "fps = 144\n", "timing_meter = false\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    WorldScr again(dir.path(), buses);
    again.load_config();
    EXPECT_EQ(again.settings, s);
    EXPECT_EQ(again.calibration_offset_ms, 12.5);
}

TEST_F(GameSettingsFile, KeyNamesReadAsSdlWritesThem) {
    const struct {
        const char* name;
        lf::key::Code code;
    } cases[] = {{"a", 'a'},
                 {"A", 'a'},
                 {"Left", lf::key::Left},
                 {"left", lf::key::Left},
                 {"`", '`'},
                 {"Return", lf::key::Return},
                 {"Keypad 5", lf::key::scancode_key(93)},
                 {";", ';'},
                 {"Semicolon", ';'},
                 {"F5", lf::key::scancode_key(62)},
                 {"Space", lf::key::Space}};
    for (const auto& c : cases) {
        EXPECT_EQ(lf::key_from_name(c.name), c.code) << c.name;
        // Compares codes and not names, since several names share a code: "A" and "a" both give
        // 'a', so the name that key_name returns may differ from the one in the table.
        EXPECT_EQ(lf::key_from_name(lf::key_name(c.code)), c.code) << c.name;
    }
    EXPECT_FALSE(lf::key_from_name("Hyper"));
    EXPECT_FALSE(lf::key_from_name(""));
    EXPECT_EQ(lf::pad_from_name("leftshoulder"), lf::pad::LeftShoulder);
    EXPECT_EQ(lf::pad_from_name("dpleft"), lf::pad::DpadLeft);
    EXPECT_FALSE(lf::pad_from_name("trigger"));
}

// Whatever a hand-edited file holds, the game starts: the setting at fault takes its default, one
// line names it, and the next save writes a clean value.
TEST_F(GameSettingsFile, BadValuesFallBackOneByOneAndAreNamed) {
    // Each line holds one fault, and named is part of the message it must give. Two "bound twice"
    // cases clash with defaults: left = a, d meets the default right key D, and retry = j meets
    // the default J. nan has its own case because it compares false with both bounds, so a test
    // for below 0.25 or above 2 would let it through. 60.5 lies within 30 to 1000 but is not a
    // whole number.
    const struct {
        const char* line;
        const char* named;
    } cases[] = {
        {"[controls]\nleft = a, Hyper", "no key is called \"Hyper\""},
        {"[controls]\nleft = a, a", "listed twice"},
        {"[controls]\nleft = Escape", "cannot be bound"},
        {"[controls]\nright = F11, d", "cannot be bound"},
        {"[controls]\nleft = ", "a key is needed"},
        {"[controls]\nleft = a, s, w, e", "at most 3"},
        {"[controls]\npad_left = trigger", "no key is called"},
        {"[controls]\nleft = a, d", "bound twice"},
        {"[controls]\nretry = j", "bound twice"},
        {"[play]\nnote_time_s = 0.2", "0.25 to 2"},
        {"[play]\nnote_time_s = 2.5", "0.25 to 2"},
        {"[play]\nnote_time_s = fast", "0.25 to 2"},
        {"[play]\nnote_time_s = nan", "0.25 to 2"},
        {"[play]\njudgement = harsh", "neither standard nor strict"},
        {"[interface]\nlanguage = fr", "neither zh nor en"},
        {"[display]\nfps = 20", "30 to 1000"},
        {"[display]\nfps = 60.5", "30 to 1000"},
        {"[display]\nfullscreen = maybe", "neither true nor false"},
    };
    for (const auto& c : cases) {
        const ConfigVolumes v = config_from_ini(std::string(c.line) + "\n");
        // The whole setting falls back, not just the bad entry: "a, Hyper" yields the default a,
        // f, Left and not a alone.
        EXPECT_EQ(v.settings, GameSettings{}) << c.line;
        ASSERT_EQ(v.faults.size(), 1u) << c.line;
        EXPECT_NE(v.faults[0].find(c.named), std::string::npos) << c.line << ": " << v.faults[0];
        EXPECT_NE(v.faults[0].find("default"), std::string::npos) << v.faults[0];
    }
    // A good value beside a bad one keeps; the speed lands on its grid.
    const ConfigVolumes v =
        config_from_ini("[play]\nnote_time_s = 0.62\njudgement = nope\n[display]\nfps=75\n");
    // 0.62 is rounded to 0.6 without a fault; the single fault counted below is the judgement.
    EXPECT_DOUBLE_EQ(v.settings.play.note_time_s, 0.6);
    EXPECT_EQ(v.settings.display.fps, 75);
    EXPECT_EQ(v.faults.size(), 1u);

    write_text(dir.path() / "config.ini", "[play]\njudgement = harsh\n[controls]\nleft = Hyper\n");
    WorldScr world(dir.path(), buses);
    world.load_config();
    // Loading keeps the defaults in memory, and this save puts them in place of the bad values.
    world.save_config();
    const std::string text = read_text(world.CONFIG_PATH);
    EXPECT_NE(text.find("judgement = standard\n"), std::string::npos);
    EXPECT_NE(text.find("left = a, f, Left\n"), std::string::npos);
}

TEST_F(GameSettingsFile, TheBoundKeysPressTheLanesAndTheOldOnesNoLonger) {
    lf::SceneTree tree;
    write_text(dir.path() / "config.ini",
               "[controls]\nleft = s, x\nright = k\npad_left = y\npad_right = \nretry = r\n");
    // Nothing here calls load_config: joining the tree has to read the file and fill the input
    // map, so the file is written first.
    tree.root()->add_child(std::make_unique<WorldScr>(dir.path(), buses));
    auto actions = [&](lf::InputEvent e) {
        tree.input_map().resolve(e);
        return e.actions;
    };
    using Actions = std::vector<std::string>;
    EXPECT_EQ(actions(lf::InputEvent::key_press('s')), Actions{kLeftLane});
    EXPECT_EQ(actions(lf::InputEvent::key_press('x')), Actions{kLeftLane});
    EXPECT_EQ(actions(lf::InputEvent::key_press('k')), Actions{kRightLane});
    EXPECT_EQ(actions(lf::InputEvent::key_press('r')), Actions{kRetryAction});
    EXPECT_EQ(actions(lf::InputEvent::gamepad_button(3, true)), Actions{kLeftLane});
    EXPECT_TRUE(actions(lf::InputEvent::key_press('a')).empty());
    EXPECT_TRUE(actions(lf::InputEvent::key_press('`')).empty());
    // pad_right is empty in the file, which must mean no button at all, not a return to the
    // default.
    EXPECT_TRUE(actions(lf::InputEvent::gamepad_button(lf::pad::RightShoulder, true)).empty());
    // The arrows still move the interface, no longer the lanes.
    EXPECT_EQ(actions(lf::InputEvent::key_press(lf::key::Left)), Actions{"ui_left"});
}

TEST_F(GameSettingsFile, StrictBestsSitBesideTheStandardOnesWhichKeepTheirShape) {
    WorldScr world(dir.path(), buses);
    world.max_score["Song"] = "900";
    world.high_hited["Song"] = "40";
    world.save_game();
    // No strict run yet: exactly the two members of old.
    const auto plain = nlohmann::json::parse(read_text(world.SAVE_PATH));
    // With both strict maps empty, the strict member is left out altogether and not written as an
    // empty object.
    EXPECT_EQ(plain.size(), 2u);

    world.strict_max_score["Song"] = "300";
    world.strict_high_hited["Song"] = "12";
    world.save_game();
    const auto doc = nlohmann::json::parse(read_text(world.SAVE_PATH));
    // A reader of the two standard members alone finds them where they always were.
    EXPECT_EQ(doc["max_score"]["Song"], "900");
    EXPECT_EQ(doc["high_hited"]["Song"], "40");
    EXPECT_EQ(doc["strict"]["max_score"]["Song"], "300");

    WorldScr again(dir.path(), buses);
    again.load_game();
    EXPECT_EQ(again.max_score, (RecordMap{{"Song", "900"}}));
    EXPECT_EQ(again.strict_max_score, (RecordMap{{"Song", "300"}}));
    EXPECT_EQ(again.strict_high_hited, (RecordMap{{"Song", "12"}}));
    // Compares addresses: the strict lookup must return the map itself, not a copy of it.
    EXPECT_EQ(&again.max_score_for(Judgement::strict), &again.strict_max_score);

    // A damaged strict member loses only itself.
    write_text(world.SAVE_PATH,
               R"({"high_hited": {"Song": "40"}, "max_score": {"Song": "900"}, "strict": [1]})");
    // An array where an object belongs costs only the strict records here; a wrong kind in
    // max_score or high_hited makes load_game reject the whole file.
    WorldScr third(dir.path(), buses);
    third.load_game();
    EXPECT_EQ(third.max_score, (RecordMap{{"Song", "900"}}));
    EXPECT_TRUE(third.strict_max_score.empty());
}

}  // namespace
}  // namespace lanefall
