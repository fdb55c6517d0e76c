// SoundManager: bus numbering, the volume conversions, the interface sounds.
#include "game/sound/sound_manager.hpp"
#include "game/catalogue/catalogue.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/decibel.hpp"
#include "engine/audio/spectrum_analyzer.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/testing/harness.hpp"
#include "game/records/world_scr.hpp"
#include "game/selection/spectrum_visualizer.hpp"
#include "tests/support/signals.hpp"

namespace lanefall {
namespace {

// Runs SoundManager in a scene tree whose audio engine the tests advance by hand, so volumes,
// playback positions and sample levels come out as exact numbers. The engine is attached to the
// tree's AudioService before the manager is added, and the tests then compare what the manager
// answers with what the engine's buses hold. Factors go in as linear gains and are held in
// decibels, where zero gain becomes minus infinity. The later tests build their own loader or
// tree, because they need files on disk or a manager that is not yet in the tree.
constexpr double kSilence = -std::numeric_limits<double>::infinity();

class SoundManagerTest : public ::testing::Test {
  protected:
    // An empty loader leaves the manager with its built-in clicks. The engine has to be attached
    // before the manager is added, so that there are buses and an output when the manager enters
    // the tree.
    explicit SoundManagerTest(UiSoundLoader loader = {}) : audio(lf::test::pulled_engine()) {
        h.tree().service<lf::AudioService>().attach(audio.engine);
        sm = h.root()->add<SoundManager>(std::move(loader));
    }
    lf::Harness h;
    lf::test::PulledEngine audio;
    SoundManager* sm = nullptr;
};

TEST_F(SoundManagerTest, BusNumberingAddressesTheNamedBuses) {
    // The one identity of a bus: its enum's number is its index in the layout, under its name.
    for (lf::Bus b : {lf::Bus::Master, lf::Bus::Sfx, lf::Bus::Music}) {
        EXPECT_EQ(audio.engine->bus_name(lf::index_of(b)), lf::bus_name(b));
        EXPECT_EQ(audio.engine->bus_index(lf::bus_name(b)), lf::index_of(b));
        EXPECT_EQ(lf::bus_named(lf::bus_name(b)), b);
    }
    // The lookup wants the bus's exact name. An unknown one gives an empty optional rather than a
    // fallback bus.
    EXPECT_EQ(lf::bus_named("music"), std::nullopt);
    // The visualizer needs its analyzer in effect slot 0 of its bus. The cast gives null if
    // another effect has taken that slot.
    EXPECT_NE(dynamic_cast<lf::SpectrumAnalyzer*>(
                  audio.engine->bus_effect(lf::index_of(SpectrumVisualizer::kBus), 0)),
              nullptr);
    EXPECT_EQ(SoundManager::of(h.root()), sm);
}

struct Conversion {
    double factor;
    double db;         // what the bus holds
    double read_back;  // what get_volume answers
};

TEST_F(SoundManagerTest, VolumeConversionsTable) {
    // The decibel column is 20 * log10(factor): 0.5 gives -6.0206 and 0.25 gives twice that,
    // -12.0412. The read-back differs from the factor just for the negative row, which comes back
    // as 0.
    const Conversion table[] = {
        {1.0, 0.0, 1.0},        {0.5, -6.0206, 0.5},
        {0.25, -12.0412, 0.25}, {0.0, kSilence, 0.0},  // silence, and 0 reads back
        {2.0, 6.0206, 2.0},                            // no limiting: above 0 dB
        {-0.5, kSilence, 0.0},  // a negative factor (hand-edited file) is silence too
    };
    for (const Conversion& c : table) {
        for (lf::Bus bus : {lf::Bus::Master, lf::Bus::Sfx, lf::Bus::Music}) {
            SCOPED_TRACE(::testing::Message()
                         << "factor " << c.factor << " bus " << lf::bus_name(bus));
            sm->set_volume(bus, c.factor);
            const double db = audio.engine->bus_volume_db(lf::index_of(bus));
            // Infinity minus infinity is NaN, so a tolerance check cannot be relied on for the
            // silent rows. They are compared for equality instead.
            if (std::isinf(c.db))
                EXPECT_EQ(db, c.db);
            else
                EXPECT_NEAR(db, c.db, 1e-4);
            EXPECT_NEAR(sm->get_volume(bus), c.read_back, 1e-12);
        }
    }
}

// NaN compares false with everything, so a plain "below zero" check would let it through to the
// bus. The 0.5 set first shows that the old volume stays, not that some default comes back.
TEST_F(SoundManagerTest, NotANumberLeavesTheVolume) {
    sm->set_volume(lf::Bus::Sfx, 0.5);
    sm->set_volume(lf::Bus::Sfx, std::numeric_limits<double>::quiet_NaN());
    EXPECT_NEAR(sm->get_volume(lf::Bus::Sfx), 0.5, 1e-12);
}

// What the loader was asked for (the loader runs while the fixture's base is being built).
std::vector<std::string> g_asked;

// A loader that gives each interface sound a constant level, so gains can be read off.
class LevelSoundTest : public SoundManagerTest {
  protected:
    // The lambda writes to a global because the base constructor runs it before any member of this
    // class would exist. The two levels differ, so a mix shows which sounds are in it: 0.5 is the
    // press, 0.25 the focus, 0.75 both.
    LevelSoundTest()
        : SoundManagerTest([](const std::string& name) -> std::shared_ptr<const lf::AudioStream> {
              g_asked.push_back(name);
              return lf::test::level_sound(name == SoundManager::kPress ? 0.5f : 0.25f, 4800);
          }) {}
    // The list outlives the fixture, so without this the next test in the same process would see
    // four names instead of two.
    ~LevelSoundTest() override { g_asked.clear(); }
};

TEST_F(LevelSoundTest, InterfaceSoundsComeFromTheLoaderAndPlayOnTheSfxBus) {
    EXPECT_EQ(g_asked, (std::vector<std::string>{"UIPress", "UIFocus"}));
    sm->set_volume(lf::Bus::Master, 0.5);
    sm->set_volume(lf::Bus::Sfx, 0.5);
    // If the sounds were routed through Music, this would turn the readings below to zero.
    sm->set_volume(lf::Bus::Music, 0.0);  // not the bus they play on
    sm->play_sfx("UIPress");
    // This block is thrown away and the level is read from the next one, once the sound has been
    // running for 480 frames. The product expected there is 0.5 level * 0.5 Sfx * 0.5 Master =
    // 0.125.
    audio.pull(480);
    EXPECT_NEAR(audio.pull(480)[0], 0.5 * 0.5 * 0.5, 1e-6);
    sm->play_sfx("UIFocus");  // over the press sound still playing
    audio.pull(480);
    // Both players add up before the bus gains: 0.75 * 0.25 = 0.1875. Had the focus sound cut off
    // the press, this would be 0.0625.
    EXPECT_NEAR(audio.pull(480)[0], (0.5 + 0.25) * 0.5 * 0.5, 1e-6);
}

TEST_F(LevelSoundTest, PlaySfxStartsTheSoundOverFromItsBeginning) {
    auto* press = sm->find_as<lf::StreamPlayer>("SFX/UIPress");
    ASSERT_NE(press, nullptr);
    sm->play_sfx("UIPress");
    audio.pull(2400);
    // 2400 frames make 0.05 s, so the engine runs at 48000 frames a second.
    EXPECT_DOUBLE_EQ(press->playback_position(), 0.05);
    sm->play_sfx("UIPress");
    audio.pull(480);
    // 480 frames after the restart make 0.01 s. A sound that had merely gone on would stand at
    // 0.06.
    EXPECT_DOUBLE_EQ(press->playback_position(), 0.01);
}

TEST_F(LevelSoundTest, NamesOutsideTheGroupOrNotPlayersPlayNothing) {
    // A node in the right group but of the wrong type: finding the name is not enough, it must
    // also be a player.
    sm->find("SFX")->add<lf::Node>("Bogus");
    for (const char* name : {"Bogus", "Nothing", "", "SFX"}) {
        sm->play_sfx(name);
        EXPECT_FLOAT_EQ(lf::test::peak(audio.pull(480)), 0.0f) << name;
    }
}

TEST_F(LevelSoundTest, InterfaceSoundsSoundWhileTheGameIsPaused) {
    // Steps run both before and after the sound is started, so the frozen tree gets its chance to
    // hold the player back.
    h.tree().set_frozen(true);
    h.step();
    sm->play_sfx("UIPress");
    h.step();
    audio.pull(480);
    EXPECT_GT(lf::test::peak(audio.pull(480)), 0.0f);
}

TEST_F(SoundManagerTest, PlaceholderClicksAreShortAndSoft) {
    for (const char* name : {"UIPress", "UIFocus"}) {
        auto* p = sm->find_as<lf::StreamPlayer>(std::string("SFX/") + name);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->stream(), nullptr);
        EXPECT_LT(p->stream()->length_seconds(), 0.1) << name;
        EXPECT_EQ(p->bus(), "SFX");
        // The cast to a reference throws if the stream is not an lf::Sound, which fails the test
        // instead of reading a wrong type.
        const auto& samples = dynamic_cast<const lf::Sound&>(*p->stream()).samples();
        EXPECT_GT(lf::test::peak(samples), 0.05f) << name;
        EXPECT_LT(lf::test::peak(samples), 0.3f) << name;
        EXPECT_LT(std::fabs(samples.back()), 0.01f) << name;  // dies away, no click at the end
    }
}

TEST(SoundManagerLoaderTest, ContentFolderSoundsReplaceThePlaceholders) {
    const auto dir = std::filesystem::temp_directory_path() / "lanefall-sound-test";
    // A run that was broken off may have left the folder behind, and old files would change what
    // the loader finds.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "sounds");
    const auto ogg = lf::test::sine_ogg(440.0, 0.5, 0.2);
    // The temporary stream is closed at the end of the statement, so the bytes are on disk before
    // the loader is built.
    std::ofstream(dir / content::ui_press, std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    std::ofstream(dir / content::ui_focus) << "not a sound";
    const UiSoundLoader load = content_ui_sound_loader(std::make_shared<SoundBank>(dir));
    auto press = load("UIPress");
    ASSERT_NE(press, nullptr);
    // The 0.2 s also tells this file from the placeholder, which stays below 0.1 s.
    EXPECT_NEAR(press->length_seconds(), 0.2, 1e-6);
    EXPECT_EQ(load("UIFocus"), nullptr);  // broken: reported, the placeholder stays
    EXPECT_EQ(load("Missing"), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(SoundManagerSetupTest, VolumesSetBeforeEnteringTheTreeAreApplied) {
    lf::Harness h;
    auto audio = lf::test::pulled_engine();
    h.tree().service<lf::AudioService>().attach(audio.engine);
    auto owned = std::make_unique<SoundManager>();
    // The manager has no tree yet, so it must keep the factor itself, answer with it, and hand it
    // to the bus on entering.
    owned->set_volume(lf::Bus::Master, 0.5);
    EXPECT_NEAR(owned->get_volume(lf::Bus::Master), 0.5, 1e-12);
    h.root()->add_child(std::move(owned));
    EXPECT_NEAR(audio.engine->bus_volume_db(lf::index_of(lf::Bus::Master)), -6.0206, 1e-4);
}

TEST(SoundManagerSetupTest, SettingsServiceSetsTheBusesThroughIt) {
    lf::Harness h;
    auto audio = lf::test::pulled_engine();
    h.tree().service<lf::AudioService>().attach(audio.engine);
    auto* sm = h.root()->add<SoundManager>();
    const auto dir = std::filesystem::temp_directory_path() / "lanefall-sound-config-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Just the music key is given. The other two buses therefore show the defaults: Master at
    // half, which is -6.0206 dB, and Sfx at full, which is 0 dB. The file must exist before
    // WorldScr is added.
    std::ofstream(dir / "config.ini") << "[audio]\nbgm=0\n";
    h.root()->add<WorldScr>(dir, *sm);
    EXPECT_NEAR(audio.engine->bus_volume_db(lf::index_of(lf::Bus::Master)), -6.0206, 1e-4);
    EXPECT_DOUBLE_EQ(audio.engine->bus_volume_db(lf::index_of(lf::Bus::Sfx)), 0.0);
    EXPECT_EQ(audio.engine->bus_volume_db(lf::index_of(lf::Bus::Music)), kSilence);
    EXPECT_EQ(sm->get_volume(lf::Bus::Music), 0.0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace lanefall
