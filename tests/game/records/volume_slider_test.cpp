// The volume sliders on a headless tree: quiet entry, one bus set and one save per change,
// interface sounds, sliders with no bus, and the panel's layout.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <cmath>
#include <memory>
#include <optional>

#include "engine/audio/audio_service.hpp"
#include "engine/audio/stream_player.hpp"
#include "engine/canvas/canvas_item.hpp"
#include "engine/platform/main_loop.hpp"
#include "engine/platform/null_backend.hpp"
#include "engine/testing/harness.hpp"
#include "engine/ui/ui_manager.hpp"
#include "game/records/volume_slider.hpp"
#include "game/records/volume_sliders.hpp"
#include "game/records/world_scr.hpp"
#include "game/sound/sound_manager.hpp"
#include "tests/support/records_fixture.hpp"
#include "tests/support/signals.hpp"
#include "tests/support/ui_sound_probe.hpp"

namespace lanefall {
namespace {

using testing::FakeBuses;
using testing::read_text;
using testing::ScratchDir;

// Stored volumes are read back here through FakeBuses, which hold single-precision decibels, so
// they differ from the slider's value in their last digits.
constexpr double kStoredTol = 1e-6;

// Linear volumes, 0 to 1, not decibels. stored() fills this by position as Master, Sfx, Music, so
// reordering the fields would silently swap values.
struct Volumes {
    double master, sfx, bgm;
};

// What config.ini holds, read back through a second records service.
std::optional<Volumes> stored(const std::filesystem::path& dir) {
    // Absence has to be told apart from defaults: load_config() with no file still sets 0.5, 1, 1,
    // which would look like a real save. An empty result therefore means nothing has been written
    // yet.
    if (!std::filesystem::exists(dir / "config.ini")) return std::nullopt;
    // Separate buses keep the check from disturbing the run under test, whose own volumes live in
    // its engine. The reader joins no tree, so its start step never runs and load_config() has to
    // be called by hand.
    FakeBuses buses;
    WorldScr reader(dir, buses);
    reader.load_config();
    return Volumes{buses.get_volume(lf::Bus::Master), buses.get_volume(lf::Bus::Sfx),
                   buses.get_volume(lf::Bus::Music)};
}

// One run of the game: the global services under the root of a tree with a pulled mixer, and
// the options screen's sliders on their own layer.
class GameRun {
  public:
    // Order matters here. The engine is attached first, then SoundManager is added, and WorldScr
    // comes last because its start step sets bus volumes through the SoundManager reference it is
    // given. With with_sound_manager false neither node is made, so sm and world stay null and
    // heard() must not be called.
    explicit GameRun(const std::filesystem::path& data_dir, bool with_sound_manager = true)
        : audio(lf::test::pulled_engine()) {
        h.tree().service<lf::AudioService>().attach(audio.engine);
        h.tree().service<lf::UiManager>();
        if (with_sound_manager) {
            sm = h.root()->add<SoundManager>();
        }
        if (sm) {
            world = static_cast<WorldScr*>(
                h.root()->add_child(std::make_unique<WorldScr>(data_dir, *sm)));
        }
    }

    // As the options screen will: controls first, then the interface sounds over the screen.
    VolumeSliderPanel* open_options() {
        // The layer's name is part of the contract: the entry test finds sliders by the path
        // "options/volume_sliders/" plus their name. The panel origin given on the next line is
        // what the layout test expects as its left and top.
        screen = h.root()->add<lf::CanvasLayer>("options", 1);
        panel = add_volume_sliders(*screen, {268, 200});
        if (sm) sm->setup_ui_sounds(screen);
        return panel;
    }

    // Reports the sounds since the previous call and uses them up, so a second call with nothing
    // in between gives "none". Tests also call it and drop the result to clear sounds made while
    // setting up.
    std::string heard() { return testing::UiSoundProbe(*sm).heard(); }

    // A canvas point on `s` at `ratio` of its travel.
    static lf::Vec2 at(const lf::Slider& s, double ratio) {
        // The travel is inset by r at both ends. For a 400 by 36 slider r is 36 * 0.34 = 12.24,
        // inside the 6 to 14 limits, leaving 375.52 of travel; ratio 0.5 lands 200 from the left
        // edge and 0.8 lands 312.66. The inset must agree with the slider's own mapping, or the
        // drag tests would land on other values. It comes from the local height while the box is
        // global, so it assumes an unscaled slider.
        const double r = std::clamp(s.size().y * 0.34, 6.0, 14.0);
        const lf::Rect box = s.global_transform().apply(lf::Rect{{0, 0}, s.size()});
        return {box.left() + r + (box.size.x - 2 * r) * ratio, box.top() + box.size.y / 2};
    }
    void move(lf::Vec2 p) {
        h.push(lf::InputEvent::pointer_motion(p));
        h.step();
    }
    void key(lf::key::Code k) {
        h.tap_key(k);
        h.step();
    }
    std::string value_text(const VolumeSlider* s) {
        // Relies on the panel naming each value label after its slider plus "_value". Valid only
        // after open_options(), since panel is null until then.
        return panel->find_as<lf::Label>(s->name() + "_value")->text();
    }

    lf::Harness h;
    lf::test::PulledEngine audio;
    // These four pointers only borrow: the nodes belong to the tree inside h and go with it.
    // screen and panel are filled in by open_options().
    SoundManager* sm = nullptr;
    WorldScr* world = nullptr;
    lf::Node* screen = nullptr;
    VolumeSliderPanel* panel = nullptr;
};

// GoogleTest builds a new fixture for each test, while GameRuns inside one test share this
// directory. That is how a second GameRun plays the part of the next start.
class VolumeSliderTest : public ::testing::Test {
  protected:
    ScratchDir dir;
};

TEST_F(VolumeSliderTest, EntryShowsEachBusQuietly) {
    GameRun run(dir.path());
    // Set on the bus before the panel exists, so showing 0.3 proves the slider reads the bus and
    // not a default. The save hook belongs to the sliders' changes, so this direct set writes no
    // file either.
    run.sm->set_volume(lf::Bus::Sfx, 0.3);
    // Listed in bus index order, because the loop below looks entries up by r.index.
    const double db_before[] = {run.audio.engine->bus_volume_db(lf::index_of(lf::Bus::Master)),
                                run.audio.engine->bus_volume_db(lf::index_of(lf::Bus::Sfx)),
                                run.audio.engine->bus_volume_db(lf::index_of(lf::Bus::Music))};
    VolumeSliderPanel* p = run.open_options();

    const struct {
        VolumeSlider* slider;
        const char* name;
        const char* bus;
        int index;
        double shown;
        const char* caption;
        const char* percent;
    } rows[] = {
        {p->master, "master", "Master", 0, 0.5, "主音量", "50%"},
        {p->h_scroll_bar_2, "h_scroll_bar_2", "SFX", 1, 0.3, "音效", "30%"},
        {p->h_scroll_bar_3, "h_scroll_bar_3", "MUSIC", 2, 1.0, "音乐", "100%"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(run.h.find(std::string("options/volume_sliders/") + r.name), r.slider);
        EXPECT_EQ(r.slider->bus, r.bus);
        EXPECT_EQ(r.slider->bus_index, r.index);
        EXPECT_FALSE(r.slider->disabled());
        EXPECT_DOUBLE_EQ(r.slider->min_value(), 0.0);
        EXPECT_DOUBLE_EQ(r.slider->max_value(), 1.0);
        EXPECT_DOUBLE_EQ(r.slider->step(), 0.01);
        EXPECT_DOUBLE_EQ(r.slider->value(), r.shown);
        EXPECT_EQ(p->find_as<lf::Label>(std::string(r.name) + "_label")->text(), r.caption);
        EXPECT_EQ(run.value_text(r.slider), r.percent);
        // Compared exactly on purpose. A slider that wrote its shown value back on entry could
        // shift the decibels by a rounding error, and a tolerance would hide that.
        EXPECT_EQ(run.audio.engine->bus_volume_db(r.index), db_before[r.index]);
    }
    run.h.step();
    EXPECT_FALSE(std::filesystem::exists(run.world->CONFIG_PATH));
    EXPECT_EQ(run.heard(), "none");
}

TEST_F(VolumeSliderTest, FirstChangeCreatesTheFileWithAllThreeKeys) {
    GameRun run(dir.path());
    VolumeSliderPanel* p = run.open_options();
    ASSERT_FALSE(stored(dir.path()));
    // One slider moves, yet the file must gain three keys, because a save reads every volume from
    // the buses. The untouched ones appear at their defaults, 0.5 and 1.
    p->h_scroll_bar_2->set_value(0.4);
    EXPECT_NEAR(run.sm->get_volume(lf::Bus::Sfx), 0.4, 1e-9);
    const std::string text = read_text(run.world->CONFIG_PATH);
    // The leading line break ties each key to the start of a line, so a longer key ending in the
    // same letters would not match.
    for (const char* key : {"[audio]\n", "\nmaster=", "\nsfx=", "\nbgm="})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
    const auto v = stored(dir.path());
    ASSERT_TRUE(v);
    EXPECT_NEAR(v->master, 0.5, kStoredTol);
    EXPECT_NEAR(v->sfx, 0.4, kStoredTol);
    EXPECT_NEAR(v->bgm, 1.0, kStoredTol);
    EXPECT_EQ(run.value_text(p->h_scroll_bar_2), "40%");
}

TEST_F(VolumeSliderTest, MusicAtZeroIsSilentAndStaysSoAtTheNextStart) {
    {
        GameRun run(dir.path());
        VolumeSliderPanel* p = run.open_options();
        p->h_scroll_bar_3->set_value(0.0);
        EXPECT_TRUE(std::isinf(run.audio.engine->bus_volume_db(lf::index_of(lf::Bus::Music))));
        EXPECT_EQ(run.sm->get_volume(lf::Bus::Music), 0.0);
        EXPECT_NE(read_text(run.world->CONFIG_PATH).find("\nbgm=0\n"), std::string::npos);
        EXPECT_EQ(run.value_text(p->h_scroll_bar_3), "0%");
    }
    GameRun next(dir.path());
    // Checked before the options screen opens: the zero is restored by the start step of WorldScr,
    // with no slider involved.
    EXPECT_EQ(next.sm->get_volume(lf::Bus::Music), 0.0);
    VolumeSliderPanel* p = next.open_options();
    EXPECT_EQ(p->h_scroll_bar_3->value(), 0.0);
    EXPECT_EQ(next.value_text(p->h_scroll_bar_3), "0%");

    // Heard, not just stored: a song on the music bus is silent, an effect still sounds. The
    // buses glide to their new gains first.
    next.audio.pull(4800);
    auto* song = next.h.root()->add<lf::StreamPlayer>("song", lf::test::level_sound(0.8f, 9600));
    song->set_bus("MUSIC");
    song->play();
    EXPECT_FLOAT_EQ(lf::test::peak(next.audio.pull(4800)), 0.0f);
    song->stop();
    auto* hit = next.h.root()->add<lf::StreamPlayer>("hit", lf::test::level_sound(0.8f, 9600));
    hit->set_bus("SFX");
    hit->play();
    // Plays past the start of the sound so that the peak is taken at a steady gain. The effects
    // bus is still at 1, so only master lowers the level: 0.8 * 1 * 0.5 = 0.4.
    next.audio.pull(lf::AudioEngine::kFadeFrames * 4);
    EXPECT_NEAR(lf::test::peak(next.audio.pull(480)), 0.4f, 1e-3);  // 0.8 through master at 0.5
}

TEST_F(VolumeSliderTest, ArrowsAndDragSetTheBusAndSaveEveryStep) {
    GameRun run(dir.path());
    VolumeSliderPanel* p = run.open_options();
    VolumeSlider* master = p->master;
    master->grab_focus();
    // Drops whatever grabbing the focus sounded, so the first arrow key below reports its own
    // "press" alone.
    run.heard();
    const struct {
        lf::key::Code k;
        double want;
    } keys[] = {{lf::key::Right, 0.55}, {lf::key::Right, 0.6}, {lf::key::Left, 0.55}};
    for (const auto& c : keys) {
        run.key(c.k);
        EXPECT_DOUBLE_EQ(master->value(), c.want);
        EXPECT_NEAR(run.sm->get_volume(lf::Bus::Master), c.want, 1e-9);
        EXPECT_NEAR(stored(dir.path())->master, c.want, kStoredTol);
        EXPECT_EQ(run.heard(), "press");
    }
    // Keyboard only: down moves to the effects slider, which the arrows then move.
    run.key(lf::key::Down);
    EXPECT_TRUE(p->h_scroll_bar_2->has_focus());
    EXPECT_EQ(run.heard(), "focus");
    run.key(lf::key::Left);
    EXPECT_NEAR(stored(dir.path())->sfx, 0.95, kStoredTol);

    // A drag on the music slider: each motion is one change, set and saved at once.
    VolumeSlider* music = p->h_scroll_bar_3;
    // The press alone already jumps the value from 1 to 0.8, before any motion, and is saved like
    // any other change.
    run.h.push(lf::InputEvent::pointer_button(GameRun::at(*music, 0.8), true));
    run.h.step();
    EXPECT_DOUBLE_EQ(music->value(), 0.8);
    EXPECT_NEAR(stored(dir.path())->bgm, 0.8, kStoredTol);
    for (double r : {0.6, 0.35, 0.1}) {
        run.move(GameRun::at(*music, r));
        EXPECT_DOUBLE_EQ(music->value(), r);
        EXPECT_NEAR(run.sm->get_volume(lf::Bus::Music), r, 1e-9);
        EXPECT_NEAR(stored(dir.path())->bgm, r, kStoredTol);
        // Rounded rather than truncated, since a ratio times 100 can fall just under the whole
        // number and would then read one percent low.
        EXPECT_EQ(run.value_text(music), std::to_string(std::lround(r * 100)) + "%");
    }
    run.h.push(lf::InputEvent::pointer_button(GameRun::at(*music, 0.1), false));
    run.h.step();
    const auto v = stored(dir.path());
    EXPECT_NEAR(v->master, 0.55, kStoredTol);
    EXPECT_NEAR(v->sfx, 0.95, kStoredTol);
    // The file holds the sliders' steps as they read, not what the decibels made of them.
    std::ifstream in(dir.path() / "config.ini");
    // Read as raw text because stored() compares within a tolerance. The line break after each
    // number rejects extra digits, so 0.55000001 would fail.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("master=0.55\n"), std::string::npos) << text;
    EXPECT_NE(text.find("sfx=0.95\n"), std::string::npos) << text;
    EXPECT_NE(text.find("bgm=0.1\n"), std::string::npos) << text;
}

TEST_F(VolumeSliderTest, PointerOntoASliderFocusesItOnceAndChangesClick) {
    GameRun run(dir.path());
    VolumeSliderPanel* p = run.open_options();
    VolumeSlider* sfx = p->h_scroll_bar_2;
    run.move(GameRun::at(*sfx, 0.5));
    EXPECT_TRUE(sfx->has_focus());
    EXPECT_EQ(run.heard(), "focus");
    run.move(GameRun::at(*sfx, 0.6));  // still over it
    EXPECT_EQ(run.heard(), "none");
    run.move({20, 20});  // off it and back: it kept the focus, so no second focus sound
    run.move(GameRun::at(*sfx, 0.5));
    EXPECT_EQ(run.heard(), "none");
    run.key(lf::key::Left);
    EXPECT_EQ(run.heard(), "press");
    run.key(lf::key::Left);
    EXPECT_EQ(run.heard(), "press");
    // At the end of its range a key changes nothing: no sound, no write.
    sfx->set_value(0.0);
    run.heard();
    // The set_value() above saved a file of its own. Removing it makes the later absence proof
    // that the key press wrote nothing.
    std::filesystem::remove(run.world->CONFIG_PATH);
    run.key(lf::key::Left);
    EXPECT_EQ(run.heard(), "none");
    EXPECT_FALSE(std::filesystem::exists(run.world->CONFIG_PATH));
}

TEST_F(VolumeSliderTest, ASliderWithNoBusIsDisabledAndChangesNothing) {
    GameRun run(dir.path());
    auto* screen = run.h.root()->add<lf::CanvasLayer>("options", 1);
    const struct {
        const char* bus;
        int index;
    } cases[] = {{"MUSIC", 2}, {"music", -1}, {"Voice", -1}, {"", -1}};
    // The first case is a live slider built the same way as the dead ones, which shows that the
    // bus name alone decides. Its lower-case twin gets -1, so names are matched exactly.
    std::vector<VolumeSlider*> sliders;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The bus is tunable per slider until it joins the tree.
        auto owned = VolumeSlider::master();
        owned->set_name("s" + std::to_string(i));
        owned->bus = cases[i].bus;
        owned->set_rect({{100, 100 + 60.0 * static_cast<double>(i)}, {400, 36}});
        sliders.push_back(static_cast<VolumeSlider*>(screen->add_child(std::move(owned))));
    }
    run.sm->setup_ui_sounds(screen);
    const double db_before[] = {run.audio.engine->bus_volume_db(lf::index_of(lf::Bus::Master)),
                                run.audio.engine->bus_volume_db(lf::index_of(lf::Bus::Sfx))};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].bus);
        VolumeSlider* s = sliders[i];
        EXPECT_EQ(s->bus_index, cases[i].index);
        const bool dead = cases[i].index < 0;
        EXPECT_EQ(s->disabled(), dead);
        if (!dead) continue;
        // A dead slider also sits at 0, so its text is a dash to keep it distinct from a real bus
        // at "0%".
        EXPECT_EQ(s->value(), 0.0);
        EXPECT_EQ(volume_percent_text(*s), "—");
        run.move(GameRun::at(*s, 0.5));  // no focus, no sound
        // On a live slider this click would set 0.9. Here focus, value and sound must all stay as
        // they were.
        run.h.push(lf::InputEvent::pointer_button(GameRun::at(*s, 0.9), true));
        run.h.push(lf::InputEvent::pointer_button(GameRun::at(*s, 0.9), false));
        run.h.step();
        EXPECT_FALSE(s->has_focus());
        EXPECT_EQ(s->value(), 0.0);
        EXPECT_EQ(run.heard(), "none");
    }
    // Master and effects were never touched, and nothing was written.
    EXPECT_EQ(run.audio.engine->bus_volume_db(lf::index_of(lf::Bus::Master)), db_before[0]);
    EXPECT_EQ(run.audio.engine->bus_volume_db(lf::index_of(lf::Bus::Sfx)), db_before[1]);
    EXPECT_FALSE(std::filesystem::exists(run.world->CONFIG_PATH));
    // A bus with no caption of its own is shown under its bus name.
    EXPECT_EQ(volume_caption("Voice"), "Voice");

    // Without a sound service there is nothing to set either.
    GameRun bare(dir.path(), false);
    // The bus name is a valid one this time; the slider is disabled because no SoundManager is
    // there to resolve it.
    auto* s = bare.h.root()->add_child(VolumeSlider::master());
    EXPECT_TRUE(static_cast<VolumeSlider*>(s)->disabled());
    EXPECT_EQ(static_cast<VolumeSlider*>(s)->bus_index, -1);
}

TEST_F(VolumeSliderTest, EnteringAgainKeepsOneSavePerChange) {
    GameRun run(dir.path());
    VolumeSliderPanel* p = run.open_options();
    // Changes the bus behind the open slider's back, so the 0.2 seen after the move can only come
    // from reading the bus again on entry.
    run.sm->set_volume(lf::Bus::Master, 0.2);
    // Counted rather than assumed to be one, as only growth matters: a hook added on each entry
    // would make a single change save twice.
    const std::size_t hooks = p->master->value_changed.connection_count();
    // Moved to another parent: it enters again, shows the bus again and keeps its single hook.
    auto owned = p->remove_child(p->master);
    auto* moved = static_cast<VolumeSlider*>(run.screen->add_child(std::move(owned)));
    EXPECT_DOUBLE_EQ(moved->value(), 0.2);
    EXPECT_EQ(moved->bus_index, 0);
    EXPECT_EQ(moved->value_changed.connection_count(), hooks);
    // Showing 0.2 on entry moves the slider's value, but that must not count as a change by the
    // player, so there is still no file.
    EXPECT_FALSE(std::filesystem::exists(run.world->CONFIG_PATH));
    moved->set_value(0.7);
    EXPECT_NEAR(stored(dir.path())->master, 0.7, kStoredTol);
}

TEST_F(VolumeSliderTest, PanelLaysOutOneRowPerBusInsideItself) {
    GameRun run(dir.path());
    VolumeSliderPanel* p = run.open_options();
    // Moves off the default of 1 so that the drawn text checked at the end, "25%", proves the
    // label follows the slider.
    p->h_scroll_bar_2->set_value(0.25);
    lf::NullWindow window({1280, 720});
    lf::MainLoop loop(window, run.h.tree(), lf::LoopConfig{});
    loop.frame(1.0 / 60);
    const lf::NullRenderer& r = window.renderer();

    // The panel's first draw gives its bounds, which the rows are then measured against. at(0)
    // throws if the panel drew nothing, failing the test there.
    const lf::Rect panel = r.draws_of("volume_sliders").at(0).pixel_bounds();
    EXPECT_NEAR(panel.left(), 268, 1e-6);
    EXPECT_NEAR(panel.top(), 200, 1e-6);
    EXPECT_LE(panel.right(), 1280);
    double last_row = 0;
    for (const VolumeSlider* s : {p->master, p->h_scroll_bar_2, p->h_scroll_bar_3}) {
        SCOPED_TRACE(s->name());
        const auto caption = r.draws_of(s->name() + "_label");
        const auto value = r.draws_of(s->name() + "_value");
        ASSERT_EQ(caption.size(), 1u);
        ASSERT_EQ(value.size(), 1u);
        EXPECT_EQ(caption[0].text, volume_caption(s->bus));
        EXPECT_EQ(value[0].text, volume_percent_text(*s));
        const lf::Rect c = caption[0].pixel_bounds(), v = value[0].pixel_bounds();
        const lf::Rect track = s->global_transform().apply(lf::Rect{{0, 0}, s->size()});
        // caption | slider | value, left to right on one row, all inside the panel
        EXPECT_LE(c.right(), track.left());
        EXPECT_LE(track.right(), v.left());
        // Centres are compared, not tops, because captions, tracks and values may differ in
        // height; one pixel of slack is allowed.
        const auto mid = [](const lf::Rect& e) { return e.top() + e.size.y / 2; };
        EXPECT_NEAR(mid(c), mid(track), 1.0);
        EXPECT_NEAR(mid(v), mid(track), 1.0);
        for (const lf::Rect& e : {c, track, v}) {
            EXPECT_GE(e.left(), panel.left());
            EXPECT_LE(e.right(), panel.right());
            EXPECT_GE(e.top(), panel.top());
            EXPECT_LE(e.bottom(), panel.bottom());
        }
        // Strictly below the previous track's bottom, so the rows run downwards in the order
        // master, effects, music without touching.
        EXPECT_GT(track.top(), last_row);
        last_row = track.bottom();
    }
    EXPECT_EQ(r.draws_of("h_scroll_bar_2_value").at(0).text, "25%");
}

}  // namespace
}  // namespace lanefall
