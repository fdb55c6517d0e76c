// The album screen and the album stages on the whole game, built on the null backends: entry,
// previews, the move steps, the ways in and out, and the records a song leaves behind.
#include <gtest/gtest.h>

#include "engine/canvas/canvas.hpp"
#include "engine/jobs/jobs.hpp"
#include "engine/platform/image_file.hpp"
#include "engine/platform/screenshot_writer.hpp"
#include "engine/testing/harness.hpp"
#include "game/app/game.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/gameplay/results_panel.hpp"
#include "game/records/world_scr.hpp"
#include "game/selection/card_media.hpp"
#include "game/selection/cards.hpp"
#include "game/selection/selection_screens.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"
#include "tests/support/records_fixture.hpp"
#include "tests/support/ui_sound_probe.hpp"

namespace lanefall {
namespace {

constexpr double kFrame = lf::Harness::kFrame;

struct Stage : ::testing::Test {
    testing::ScratchDir dir;
    std::unique_ptr<Game> game;

    // A first run (no save file) opening `screen` first.
    void open(const std::string& screen = screen_id::stage_up) {
        Options o;
        o.data_dir = dir.path();
        o.assets_root = LANEFALL_TEST_CONTENT_DIR;
        o.mute = true;
        o.screen = screen;
        game = std::make_unique<Game>(o);
        ASSERT_TRUE(game->open_first_screen());
    }
    lf::SceneTree& tree() { return game->tree(); }
    // The content as the game reads it, before a game is made.
    Catalogue catalogue() { return load_catalogue(assets().path(content::catalogue)); }
    lf::Assets assets() { return lf::Assets(LANEFALL_TEST_CONTENT_DIR); }
    WorldScr& world() { return *WorldScr::of(tree().root()); }
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) tree().step(kFrame);
    }
    void run_until(const std::string& id) {
        for (int i = 0; i < 600 && tree().current_screen_id() != id; ++i) tree().step(kFrame);
    }
    wutai* stage() { return dynamic_cast<wutai*>(tree().current_screen()); }
    card_basic_music* songs() { return dynamic_cast<card_basic_music*>(tree().current_screen()); }
    card_music_show* card(int i) {
        return dynamic_cast<card_music_show*>(stage()->card_box()->child(std::size_t(i)));
    }
    int selected() { return stage()->carousel_container->selected_index; }
    bool previewing(int i) { return card(i)->music_card->is_playing(); }
    // Steps until card i's preview has played to its end, as a player would hear it.
    void play_to_the_end(int i) {
        bool ended = false;
        lf::Connection c = card(i)->music_card->finished.connect([&] { ended = true; });
        for (int n = 0; n < 60 * 60 && !ended; ++n) tree().step(kFrame);
        c.disconnect();
        ASSERT_TRUE(ended) << "the preview never ended";
    }
    void key(lf::key::Code k) {
        tree().push_input(lf::InputEvent::key_press(k));
        tree().push_input(lf::InputEvent::key_release(k));
    }
    std::vector<std::string> panel() {
        card_basic_music* s = songs();
        return {s->music_label->text(), s->composer_label->text(), s->score_label->text(),
                s->hited_label->text()};
    }
};

TEST_F(Stage, EachStageOpensOnItsFirstSongWithZeroesOnAFirstRun) {
    for (const char* id : {screen_id::stage_up, screen_id::stage_no}) {
        SCOPED_TRACE(id);
        open(id);
        const auto entries = game->catalogue().songs_of(id);
        ASSERT_EQ(stage()->card_box()->child_count(), entries.size());
        EXPECT_EQ(panel(), (std::vector<std::string>{entries[0]->music_name, entries[0]->composer,
                                                     "0", "0"}));
        EXPECT_EQ(songs()->music, entries[0]->music_name);
        EXPECT_EQ(stage()->current_select_card.get(), card(0));
        EXPECT_EQ(stage()->back->texture(), card(0)->back_ground);
        // Opened straight away, the pictures come in a little later, the background with them.
        tree().service<CardMedia>().finish_started();
        run(0.1);
        EXPECT_NE(card(0)->back_ground, nullptr);
        EXPECT_EQ(stage()->back->texture(), card(0)->back_ground);
        // Every card bootstrapped its title in both maps.
        for (const SongEntry* e : entries) {
            EXPECT_EQ(world().max_score.at(e->music_name), "0");
            EXPECT_EQ(world().high_hited.at(e->music_name), "0");
        }
        EXPECT_EQ(ZhuanchangWorld::of(stage())->state(), ZhuanchangWorld::State::Uncovering);
    }
}

TEST_F(Stage, CardsTakeStoredBestsAndAddZeroForTheMissingOnes) {
    struct Case {
        const char* name;
        const char* stored_score;  // null: not in the map
        const char* stored_combo;
        std::string want_score, want_combo;
    };
    const Case cases[] = {
        {"nothing stored", nullptr, nullptr, "0", "0"},
        {"both stored", "98765", "321", "98765", "321"},
        {"score only", "4500", nullptr, "4500", "0"},
        {"combo only", nullptr, "12", "0", "12"},
        {"taken as written", "007", "x", "007", "x"},
    };
    open();
    const std::string title = game->catalogue().songs_of(screen_id::stage_up)[1]->music_name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world().max_score.clear();
        world().high_hited.clear();
        if (c.stored_score) world().max_score[title] = c.stored_score;
        if (c.stored_combo) world().high_hited[title] = c.stored_combo;
        tree().change_screen(screen_id::stage_up);
        tree().step(kFrame);
        EXPECT_EQ(card(1)->score, c.want_score);
        EXPECT_EQ(card(1)->hited, c.want_combo);
        EXPECT_EQ(world().max_score.at(title), c.want_score);
        EXPECT_EQ(world().high_hited.at(title), c.want_combo);
    }
}

TEST_F(Stage, RestingOnACardStartsItsPreviewBarsAndRings) {
    open();
    run(0.4);
    EXPECT_FALSE(previewing(0));
    EXPECT_FALSE(card(0)->waishi->visible());
    run(0.2);
    EXPECT_TRUE(previewing(0));
    EXPECT_EQ(card(0)->music_card->bus(), "MUSIC");
    EXPECT_TRUE(card(0)->line_2d->can_show);
    EXPECT_TRUE(card(0)->can_xuanzhuan());
    EXPECT_TRUE(card(0)->waishi->visible() && card(0)->waishi_2->visible());
    // Neighbours the stage never touched keep their visualizers as the layout set them.
    EXPECT_FALSE(card(1)->line_2d->can_show);
    const double a = card(0)->waishi->rotation_degrees(), b = card(0)->waishi_2->rotation_degrees();
    run(1.0);
    EXPECT_NEAR(card(0)->waishi->rotation_degrees() - a, 50, 1);
    EXPECT_NEAR(card(0)->waishi_2->rotation_degrees() - b, -50, 1);
}

TEST_F(Stage, APreviewThatEndsStartsAgainAfterTheDelayOnlyOnTheCurrentCard) {
    open();
    run(0.6);
    ASSERT_TRUE(previewing(0));
    run(1.0);
    play_to_the_end(0);
    // The delay starts as the sound ends, within the frame that heard it end.
    EXPECT_NEAR(stage()->music_prepare->time_left(), wutai::kPreviewDelay, kFrame + 1e-9);
    run(0.6);
    EXPECT_TRUE(previewing(0));
    EXPECT_LT(card(0)->music_card->playback_position(), 0.2);
    // The end of a card the player has left starts nothing.
    key(lf::key::Right);
    run(0.6);
    ASSERT_TRUE(stage()->music_prepare->is_stopped());
    EXPECT_TRUE(previewing(1));
    card(0)->music_card->start();
    play_to_the_end(0);
    run(wutai::kPreviewDelay + 0.2);
    EXPECT_FALSE(previewing(0));
}

TEST_F(Stage, TheLayoutFollowsTheWindow) {
    open();
    lf::Canvas& canvas = tree().service<lf::Canvas>();
    for (const lf::Vec2 window :
         {lf::Vec2{1000, 1000}, lf::Vec2{2560, 1080}, lf::Vec2{1280, 720}}) {
        SCOPED_TRACE(window.x);
        canvas.set_window_size(window);
        tree().step(kFrame);
        const lf::Vec2 visible = canvas.visible_size();
        EXPECT_EQ(stage()->back->size(), visible);
        EXPECT_EQ(stage()->carousel_container->position().x, visible.x / 2);
        const lf::Rect panel = songs()->informtion_panel->rect();
        EXPECT_NEAR(panel.pos.x + panel.size.x / 2, visible.x / 2, 1.0);
        EXPECT_LT(panel.bottom(), visible.y - 30);
        EXPECT_GT(panel.top(), stage()->carousel_container->position().y + 126);
    }
}

TEST_F(Stage, AMoveSilencesTheCardLeftBehindAndTheDelayStartsOver) {
    open();
    run(0.6);
    ASSERT_TRUE(previewing(0));
    card_music_show* left_behind = card(0);
    const double angle = left_behind->waishi->rotation_degrees();
    stage()->_on_texture_button_2_button_down();
    // Within the move the current card is still the one left behind, and it is silenced.
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(stage()->current_select_card.get(), left_behind);
    EXPECT_FALSE(left_behind->line_2d->can_show);
    EXPECT_FALSE(left_behind->can_xuanzhuan());
    EXPECT_FALSE(left_behind->waishi->visible() || left_behind->waishi_2->visible());
    EXPECT_FALSE(previewing(0));
    EXPECT_TRUE(stage()->change_photo->is_playing());
    EXPECT_TRUE(songs()->change_information->is_playing());
    EXPECT_NEAR(stage()->music_prepare->time_left(), wutai::kPreviewDelay, 1e-9);
    tree().step(kFrame);
    EXPECT_EQ(stage()->current_select_card.get(), card(1));
    run(1.0);
    // The background and the panel followed; the card arrived at plays.
    EXPECT_EQ(stage()->back->texture(), card(1)->back_ground);
    EXPECT_EQ(panel()[0], card(1)->music_name);
    EXPECT_TRUE(previewing(1));
    EXPECT_FALSE(previewing(0));
    EXPECT_EQ(left_behind->waishi->rotation_degrees(), angle);  // stopped where it stood
}

TEST_F(Stage, RapidMovesPlayNothingUntilThePlayerRests) {
    open();
    for (int i = 0; i < 3; ++i) {
        key(lf::key::Right);
        run(0.3);
        for (int k = 0; k < 4; ++k) EXPECT_FALSE(previewing(k)) << i << " " << k;
    }
    run(0.3);
    EXPECT_EQ(selected(), 3);
    EXPECT_TRUE(previewing(3));
}

TEST_F(Stage, TwoPressesInOneFrameMoveTwoCardsAndSilenceTheFirst) {
    open();
    run(0.6);
    ASSERT_TRUE(previewing(0));
    key(lf::key::Right);
    key(lf::key::Right);
    tree().step(kFrame);
    EXPECT_EQ(selected(), 2);
    EXPECT_FALSE(previewing(0));
    EXPECT_EQ(stage()->current_select_card.get(), card(2));
    run(0.6);
    EXPECT_TRUE(previewing(2));
    EXPECT_FALSE(previewing(1));
}

TEST_F(Stage, AMoveOutwardAtAnEndReplaysTheSameCard) {
    open();
    run(0.6);
    ASSERT_TRUE(previewing(0));
    run(1.0);
    const double heard = card(0)->music_card->playback_position();
    EXPECT_GT(heard, 0.5);
    key(lf::key::Left);
    tree().step(kFrame);
    EXPECT_EQ(selected(), 0);
    EXPECT_FALSE(previewing(0));
    EXPECT_TRUE(stage()->change_photo->is_playing());
    EXPECT_TRUE(songs()->change_information->is_playing());
    run(0.6);
    EXPECT_TRUE(previewing(0));
    EXPECT_LT(card(0)->music_card->playback_position(), 0.2);  // from its beginning
    EXPECT_EQ(panel()[0], card(0)->music_name);
}

TEST_F(Stage, EveryInputMovesAsTheArrowButtonsDo) {
    open();
    struct Case {
        const char* name;
        lf::InputEvent event;
        int want;
    };
    auto wheel = [](double dy) {
        lf::InputEvent e;
        e.type = lf::InputType::PointerWheel;
        e.wheel = dy;
        e.pos = {640, 700};
        return e;
    };
    const Case cases[] = {
        {"Right", lf::InputEvent::key_press(lf::key::Right), 1},
        {"D", lf::InputEvent::key_press(lf::key::D), 2},
        {"pad d-pad right", lf::InputEvent::gamepad_button(lf::pad::DpadRight, true), 3},
        {"pad right shoulder", lf::InputEvent::gamepad_button(lf::pad::RightShoulder, true), 4},
        {"wheel down", wheel(-1), 5},
        {"wheel up", wheel(1), 4},
        {"Left", lf::InputEvent::key_press(lf::key::Left), 3},
        {"A", lf::InputEvent::key_press(lf::key::A), 2},
        {"pad left shoulder", lf::InputEvent::gamepad_button(lf::pad::LeftShoulder, true), 1},
        {"pad d-pad left", lf::InputEvent::gamepad_button(lf::pad::DpadLeft, true), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree().push_input(c.event);
        tree().step(kFrame);
        EXPECT_EQ(selected(), c.want);
    }
    // The arrow buttons themselves, by the pointer.
    run(1.0);
    const lf::Control* right = stage()->find_as<lf::Control>("texture_button_2");
    const lf::Vec2 at = right->global_transform().apply(right->size() * 0.5);
    tree().push_input(lf::InputEvent::pointer_button(at, true));
    tree().push_input(lf::InputEvent::pointer_button(at, false));
    tree().step(kFrame);
    EXPECT_EQ(selected(), 1);
}

TEST_F(Stage, EnterOpensTheSelectedSongAndAClickOpensAnyCard) {
    open();
    const auto entries = game->catalogue().songs_of(screen_id::stage_up);
    // The gamepad's south button on the first card (it opens through the fade-out).
    ASSERT_EQ(entries[0]->opening, Opening::fade);
    tree().push_input(lf::InputEvent::gamepad_button(lf::pad::A, true));
    tree().step(kFrame);
    EXPECT_EQ(ZhuanchangWorld::of(stage())->path, entries[0]->play_screen);
    run_until(entries[0]->play_screen);
    EXPECT_NE(dynamic_cast<PlayScreen*>(tree().current_screen()), nullptr);

    // A click on the neighbour, which is not the selected card, opens it all the same. (The
    // play screen froze the tree behind its countdown; leaving it as the pause panel would.)
    tree().set_frozen(false);
    tree().change_screen(screen_id::stage_up);
    run(1.0);
    card_music_show* next = card(1);
    ASSERT_EQ(selected(), 0);
    const lf::Vec2 at = next->global_transform().apply(next->size() * 0.5);
    tree().push_input(lf::InputEvent::pointer_button(at, true));
    tree().step(kFrame);
    run_until(entries[1]->play_screen);
    EXPECT_EQ(tree().current_screen_id(), entries[1]->play_screen);
}

TEST_F(Stage, BackLeadsUpOneLevel) {
    open(screen_id::albums);
    ASSERT_NE(stage(), nullptr);
    EXPECT_EQ(stage()->card_box()->child_count(), 3u);  // the two albums and the own music
    // An album card fades out to its stage.
    auto* second = dynamic_cast<basic_card*>(stage()->card_box()->child(1));
    second->card_button->activate();
    run_until(screen_id::stage_no);
    EXPECT_EQ(tree().current_screen_id(), screen_id::stage_no);
    // The stage's back fades out to the album screen...
    key(lf::key::Escape);
    tree().step(kFrame);
    EXPECT_EQ(tree().current_screen_id(), screen_id::stage_no);
    run_until(screen_id::albums);
    EXPECT_EQ(tree().current_screen_id(), screen_id::albums);
    // ...whose back switches to the start screen at once.
    run(0.5);
    stage()->_on_back_button_down();
    tree().step(kFrame);
    EXPECT_EQ(tree().current_screen_id(), screen_id::start);
}

TEST_F(Stage, AStagesPicturesStartAsTheWayToItFadesOutAndArriveFadingIn) {
    open(screen_id::albums);
    run(0.5);
    CardMedia& media = tree().service<CardMedia>();
    const auto files =
        AlbumStage::picture_files(game->catalogue(), game->assets(), screen_id::stage_up);
    key(lf::key::Return);  // the first album card
    tree().step(kFrame);
    ASSERT_EQ(tree().current_screen_id(), screen_id::albums);
    for (const auto& f : files) {
        bool pending = false;
        EXPECT_TRUE(media.ready_card_picture(f, &pending) || pending) << f;
    }

    // Opened straight away, a card stands in plain until its picture comes, then fades it in.
    open(screen_id::stage_up);
    basic_card& first = *card(0);
    lf::CanvasItem* face = first.card_button->find_as<lf::CanvasItem>("face");
    lf::CanvasItem* stand_in = first.card_button->find_as<lf::CanvasItem>("stand_in");
    ASSERT_TRUE(face && stand_in);
    if (first.awaiting_picture()) {
        EXPECT_EQ(face->opacity(), 0.0);
        EXPECT_TRUE(stand_in->visible());
        EXPECT_EQ(first.texture_rect->texture(), nullptr);
    }
    tree().service<CardMedia>().finish_started();
    tree().step(kFrame);
    EXPECT_FALSE(first.awaiting_picture());
    EXPECT_NE(first.texture_rect->texture(), nullptr);
    run(basic_card::kPictureFadeSeconds + kFrame);
    EXPECT_EQ(face->opacity(), 1.0);
    EXPECT_FALSE(stand_in->visible());
}

TEST_F(Stage, AfterASongTheStageShowsTheNewBestsAndDecodesNothingAgain) {
    open();
    CardMedia& media = tree().service<CardMedia>();
    media.finish_started();
    run(1.0);
    const int decoded = media.decode_count();
    EXPECT_GE(decoded, 1);
    const lf::TextureRef picture = card(0)->back_ground;
    const SongEntry& song = *game->catalogue().songs_of(screen_id::stage_up)[0];

    key(lf::key::Return);
    run_until(song.play_screen);
    auto* play = dynamic_cast<PlayScreen*>(tree().current_screen());
    ASSERT_NE(play, nullptr);
    for (int i = 0; i < 1000 && tree().frozen(); ++i) tree().step(kFrame);
    play->set_score(4321);
    play->high_hited = 87;
    play->end();
    play->anima_end->sure_button->activate();
    run_until(screen_id::stage_up);
    ASSERT_NE(songs(), nullptr);
    tree().step(kFrame);

    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(card(0)->score, "4321");
    EXPECT_EQ(card(0)->hited, "87");
    EXPECT_EQ(panel(), (std::vector<std::string>{song.music_name, song.composer, "4321", "87"}));
    EXPECT_EQ(card(0)->back_ground, picture);  // the same picture, still decoded
    EXPECT_EQ(media.decode_count(), decoded);
}

// Only the start and options screens ask for the interface sounds: the stages' back button (a
// standard button) makes no press sound.
TEST_F(Stage, TheStagesMakeNoInterfaceSounds) {
    for (const char* id : {screen_id::albums, screen_id::stage_up}) {
        SCOPED_TRACE(id);
        open(id);
        run(0.5);
        testing::UiSoundProbe probe(*SoundManager::of(tree().root()));
        auto* back = stage()->find_as<lf::BaseButton>("back_button");
        ASSERT_NE(back, nullptr);
        back->activate();
        tree().step(kFrame);
        EXPECT_EQ(probe.heard(), "none");
    }
}

// Late arrivals: the job system holds the card pictures back on purpose, so the paths a player
// meets when a picture comes after the screen are run as they run for a player.
struct LateStage : Stage {
    lf::JobSystem& jobs = *lf::JobSystem::current();
    ~LateStage() override { jobs.release_held(); }
    // The backdrop's pictures drawn this frame.
    std::size_t backdrop_pictures() {
        lf::DrawList list;
        lf::build_draw_list(stage()->back.get(), list);
        return static_cast<std::size_t>(
            std::count_if(list.commands.begin(), list.commands.end(),
                          [](const lf::DrawCmd& c) { return c.kind == lf::DrawKind::Image; }));
    }
};

TEST_F(LateStage, TheAlbumScreensBackgroundFollowsItsCardsPictureIn) {
    jobs.hold("card picture ");
    open(screen_id::albums);
    run(0.5);
    basic_card* first = dynamic_cast<basic_card*>(stage()->carousel_container->selected_card());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->awaiting_picture());
    EXPECT_EQ(backdrop_pictures(), 0u);  // the night, until the picture comes
    jobs.release_held();
    run(wutai::kChangeSeconds + 0.1);
    ASSERT_NE(first->back_ground, nullptr);
    EXPECT_EQ(stage()->back->texture(), first->back_ground);
    EXPECT_EQ(backdrop_pictures(), 1u);
}

TEST_F(LateStage, AMoveBeforeTheNextPictureComesKeepsABackgroundAndTakesThePictureWhenItDoes) {
    const auto files = AlbumStage::picture_files(catalogue(), assets(), screen_id::stage_up);
    jobs.hold("card picture " + files[1].string());
    jobs.hold("card picture " + files[3].string());
    open(screen_id::stage_up);
    run(1.0);
    ASSERT_NE(card(0)->back_ground, nullptr);
    // Onto a card whose picture has not come: the last background stays, never nothing.
    key(lf::key::Right);
    run(wutai::kChangeSeconds + 0.2);
    ASSERT_EQ(stage()->current_select_card.get(), card(1));
    EXPECT_TRUE(card(1)->awaiting_picture());
    EXPECT_EQ(backdrop_pictures(), 1u);
    // Onto another such card, whose picture comes while the change runs.
    key(lf::key::Right);
    run(wutai::kChangeSeconds + 0.2);
    key(lf::key::Right);
    run(0.1);
    ASSERT_EQ(stage()->current_select_card.get(), card(3));
    EXPECT_TRUE(card(3)->awaiting_picture());
    jobs.release_held();
    run(0.05);
    EXPECT_FALSE(card(3)->awaiting_picture());
    run(wutai::kChangeSeconds + 0.1);
    EXPECT_EQ(stage()->back->texture(), card(3)->back_ground);
    EXPECT_EQ(backdrop_pictures(), 1u);
}

TEST_F(LateStage, ACardStandsInPlainUntilItsPictureComesThenFadesItIn) {
    jobs.hold("card picture ");
    open(screen_id::stage_up);
    run(1.0);
    basic_card& first = *card(0);
    lf::CanvasItem* face = first.card_button->find_as<lf::CanvasItem>("face");
    lf::CanvasItem* stand_in = first.card_button->find_as<lf::CanvasItem>("stand_in");
    ASSERT_TRUE(face && stand_in);
    ASSERT_TRUE(first.awaiting_picture());
    EXPECT_EQ(face->opacity(), 0.0);
    EXPECT_TRUE(stand_in->visible());
    EXPECT_EQ(first.texture_rect->texture(), nullptr);
    jobs.release_held();
    tree().step(kFrame);
    tree().step(kFrame);
    EXPECT_FALSE(first.awaiting_picture());
    EXPECT_NE(first.texture_rect->texture(), nullptr);
    EXPECT_LT(face->opacity(), 1.0);
    run(basic_card::kPictureFadeSeconds + kFrame);
    EXPECT_EQ(face->opacity(), 1.0);
    EXPECT_FALSE(stand_in->visible());
}

}  // namespace
}  // namespace lanefall

// The backdrop at window size must show the same part of the picture as the enlarged one: the
// middle, cut equally on the overhanging sides.
TEST(ScaleToCover, KeepsTheMiddleAndCutsTheOverhangEvenly) {
    // Four columns (wide) of distinct greys; a square target keeps the middle two.
    lf::Image wide(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) wide.set(x, y, lf::Color(x / 3.f, x / 3.f, x / 3.f, 1));
    const lf::Image sq = lanefall::scale_to_cover(wide, 2, 2);
    ASSERT_EQ(sq.width, 2);
    ASSERT_EQ(sq.height, 2);
    EXPECT_EQ(sq.rgba[0], wide.rgba[1 * 4]);
    EXPECT_EQ(sq.rgba[4], wide.rgba[2 * 4]);
    EXPECT_EQ(sq.rgba[8], sq.rgba[0]);

    // Enlarged 4x, the edges hold and the steps in between are even.
    const lf::Image big = lanefall::scale_to_cover(wide, 16, 4);
    for (int x = 0; x < 16; ++x) {
        const int v = big.rgba[x * 4];
        if (x > 0) {
            EXPECT_GE(v, big.rgba[(x - 1) * 4]) << x;
        }
        EXPECT_EQ(big.rgba[(3 * 16 + x) * 4], v) << x;
    }
    EXPECT_EQ(big.rgba[0], 0);
    EXPECT_EQ(big.rgba[15 * 4], 255);

    for (auto [w, h] : {std::pair{0, 4}, {4, 0}})
        EXPECT_EQ(lanefall::scale_to_cover(wide, w, h).width, 0);
    EXPECT_EQ(lanefall::scale_to_cover(lf::Image{}, 4, 4).width, 0);
}

// What of a turning ring lies behind the card's picture is left out, and only that: the ring
// drawn covers exactly the points of the whole ring outside the picture.
TEST(RingOrnament, LeavesOutOnlyWhatLiesBehindTheCard) {
    lf::Image px(4, 4);
    lanefall::RingOrnament ring("ring", lf::Texture::from_image(px), 400);
    ring.set_position({24, -74});  // centred on a 448x252 card
    const lf::Rect card{{0, 0}, {448, 252}};
    const auto drawn = [&] {
        lf::DrawList list;
        lf::DrawContext ctx(list, {}, {}, &ring);
        ring.draw(ctx);
        return list.vertices;
    };
    // Whether point p (in the card's coordinates) lies in one of the triangles.
    const auto covered = [](const std::vector<lf::Vertex2D>& tris, const lf::Transform2D& t,
                            lf::Vec2 p) {
        for (std::size_t i = 0; i + 3 <= tris.size(); i += 3) {
            const lf::Vec2 a = t.apply(tris[i].pos), b = t.apply(tris[i + 1].pos),
                           c = t.apply(tris[i + 2].pos);
            const auto side = [&](lf::Vec2 u, lf::Vec2 v) {
                return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
            };
            const double d0 = side(a, b), d1 = side(b, c), d2 = side(c, a);
            if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
        }
        return false;
    };
    for (double degrees : {0.0, 17.0, 90.0, 211.5}) {
        ring.set_rotation_degrees(degrees);
        ring.set_hidden_behind({});
        const std::vector<lf::Vertex2D> whole = drawn();
        ring.set_hidden_behind(card);
        const std::vector<lf::Vertex2D> some = drawn();
        const lf::Transform2D t = ring.local_transform();
        int shown = 0, wrong = 0;
        // Points off the grid of cell corners, so none falls on an edge.
        for (double y = -73.3; y < 326; y += 7.1)
            for (double x = 24.7; x < 424; x += 7.1) {
                const lf::Vec2 p{x, y};
                const bool behind = card.contains(p);
                const bool want = !behind && covered(whole, t, p);
                shown += want;
                wrong += want != covered(some, t, p);
            }
        EXPECT_GT(shown, 100) << degrees;
        EXPECT_EQ(wrong, 0) << degrees;
    }
}

// Only cells a visible texel touches stay in the band; a clear picture leaves none.
TEST(RingOrnament, KeepsOnlyTheCellsWithArt) {
    using lanefall::RingOrnament;
    lf::Image ring(64, 64);
    const std::vector<bool> none = lanefall::ring_cells_with_art(ring);
    EXPECT_EQ(std::count(none.begin(), none.end(), true), 0);
    // One texel on the right, just below the middle, in the outermost step: angle ~0.
    ring.set(61, 32, lf::Color(1, 1, 1, 0.1f));
    const auto cells =
        std::make_shared<const std::vector<bool>>(lanefall::ring_cells_with_art(ring));
    const auto at = [&](int seg, int step) {
        return (*cells)[static_cast<std::size_t>(seg) * RingOrnament::kRadialSteps + step];
    };
    EXPECT_TRUE(at(0, RingOrnament::kRadialSteps - 1));
    const auto kept = std::count(cells->begin(), cells->end(), true);
    EXPECT_GE(kept, 1);
    EXPECT_LE(kept, 4);
    RingOrnament drawn("ring", lf::Texture::from_image(ring), 200, cells);
    lf::DrawList list;
    lf::DrawContext ctx(list, {}, {}, &drawn);
    drawn.draw(ctx);
    EXPECT_EQ(list.vertices.size(), static_cast<std::size_t>(kept) * 6);
}

// Card pictures are kept shrunk to what a card shows, proportions kept, never enlarged.
TEST(ShrinkToFit, AveragesDownKeepingProportions) {
    lf::Image src(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            src.set(x, y, (x + y) % 2 ? lf::Color(1, 1, 1, 1) : lf::Color(0, 0, 0, 1));
    const lf::Image half = lanefall::shrink_to_fit(src, 4, 100);
    ASSERT_EQ(half.width, 4);
    ASSERT_EQ(half.height, 2);
    for (std::size_t i = 0; i < half.rgba.size(); i += 4) {
        EXPECT_NEAR(half.rgba[i], 128, 1) << i;  // a checkerboard averages to grey
        EXPECT_EQ(half.rgba[i + 3], 255) << i;
    }
    EXPECT_EQ(lanefall::shrink_to_fit(src, 100, 100).width, 8);
    EXPECT_EQ(lanefall::shrink_to_fit(src, 0, 4).width, 0);
}

namespace lanefall {
namespace {

// The carousel's ends: keys, the wheel and the arrows all hold there, the arrow that would move
// nothing looks dead, and Home and End go to the first and the last card.
TEST_F(Stage, TheEndsHoldByKeysWheelAndArrowsAndHomeAndEndReachThem) {
    for (const char* id : {screen_id::stage_up, screen_id::albums}) {
        SCOPED_TRACE(id);
        open(id);
        tree().step(kFrame);
        auto* left = stage()->find_as<lf::Control>("texture_button");
        auto* right = stage()->find_as<lf::Control>("texture_button_2");
        const int last = stage()->carousel_container->card_count() - 1;
        const auto wheel = [&](double dy) {
            lf::InputEvent e;
            e.type = lf::InputType::PointerWheel;
            e.wheel = dy;
            e.pos = {640, 700};
            tree().push_input(e);
        };
        const auto click = [&](lf::Control* c) {
            const lf::Vec2 at = c->global_transform().apply(c->size() * 0.5);
            tree().push_input(lf::InputEvent::pointer_button(at, true));
            tree().push_input(lf::InputEvent::pointer_button(at, false));
        };
        const auto hold_at = [&](int end, lf::key::Code key, double dy, lf::Control* arrow) {
            for (int how = 0; how < 3; ++how) {
                if (how == 0) this->key(key);
                if (how == 1) wheel(dy);
                if (how == 2) click(arrow);
                tree().step(kFrame);
                EXPECT_EQ(selected(), end) << "way " << how;
            }
        };
        EXPECT_TRUE(left->disabled());
        EXPECT_FALSE(right->disabled());
        hold_at(0, lf::key::Left, 1, left);

        run(0.6);  // the first card's preview plays; End leaves it silent
        auto* first = static_cast<basic_card*>(stage()->card_box()->child(0));
        EXPECT_TRUE(first->music_card->is_playing());
        key(lf::key::End);
        tree().step(kFrame);
        EXPECT_EQ(selected(), last);
        EXPECT_FALSE(first->music_card->is_playing());
        EXPECT_FALSE(left->disabled());
        EXPECT_TRUE(right->disabled());
        hold_at(last, lf::key::Right, -1, right);

        key(lf::key::Home);
        tree().step(kFrame);
        EXPECT_EQ(selected(), 0);
        EXPECT_TRUE(left->disabled());
    }
}

// In every window the cards that show keep clear of the arrows, so none is cut by the window's
// edge either.
TEST_F(Stage, NeighboursStayClearOfTheArrowsAndInsideTheWindow) {
    for (const char* id : {screen_id::stage_up, screen_id::stage_no, screen_id::albums}) {
        open(id);
        lf::Canvas& canvas = tree().service<lf::Canvas>();
        for (const lf::Vec2 window : {lf::Vec2{800, 600}, lf::Vec2{1280, 720}, lf::Vec2{1000, 1000},
                                      lf::Vec2{2560, 1080}}) {
            canvas.set_window_size(window);
            key(lf::key::Right);  // a card with neighbours on both sides
            run(3.0);
            const lf::Vec2 visible = canvas.visible_size();
            const lf::Rect left = stage()->find_as<lf::Control>("texture_button")->rect();
            const lf::Rect right = stage()->find_as<lf::Control>("texture_button_2")->rect();
            const lf::Control* box = stage()->card_box();
            for (std::size_t k = 0; k < box->child_count(); ++k) {
                const auto* card = static_cast<const lf::Control*>(box->child(k));
                if (card->modulate().a < 0.05f) continue;
                const lf::Transform2D xf = card->global_transform();
                const lf::Vec2 a = xf.apply({0, 0}), b = xf.apply(card->size());
                const std::string what = std::string(id) + " card " + std::to_string(k) + " at " +
                                         std::to_string(int(window.x)) + "x" +
                                         std::to_string(int(window.y));
                EXPECT_GE(a.x, -0.5) << what;
                EXPECT_LE(b.x, visible.x + 0.5) << what;
                EXPECT_TRUE(b.x <= right.left() || a.x >= right.right()) << what;
                EXPECT_TRUE(a.x >= left.right() || b.x <= left.left()) << what;
            }
            key(lf::key::Home);
            tree().step(kFrame);
        }
    }
}

}  // namespace
}  // namespace lanefall

namespace lanefall {
namespace {

// The rings are drawn from their pictures smoothly doubled, so a ring drawn larger than its file
// shows no steps where a software renderer samples the nearest texel.
TEST_F(Stage, RingsTurnFromTheirPicturesSmoothlyDoubled) {
    open();
    const lf::TextureRef& outer = card(0)->waishi->texture();
    ASSERT_TRUE(outer);
    lf::Image file;
    ASSERT_TRUE(lf::read_png(
        std::filesystem::path(LANEFALL_TEST_CONTENT_DIR) / "pictures/ui/ring_outer.png", file));
    EXPECT_EQ(outer->size(), lf::Vec2(file.width * 2.0, file.height * 2.0));
    // Shared by every card, made once.
    EXPECT_EQ(card(1)->waishi->texture().get(), outer.get());
}

}  // namespace
}  // namespace lanefall

namespace lanefall {
namespace {

// The card pictures' byte budget: past it the least recently shown picture nothing else holds is
// let go, and asked for again it is decoded again.
TEST(CardMediaBudget, LetsGoOfTheLeastRecentlyShownThatNothingHolds) {
    testing::ScratchDir dir;
    std::vector<std::filesystem::path> files;
    for (const char* name : {"a", "b", "c"}) {
        lf::Image img(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) img.set(x, y, lf::Color(x / 16.f, y / 16.f, 0.5f, 1));
        std::string error;
        files.push_back(dir.path() / (std::string(name) + ".png"));
        ASSERT_TRUE(lf::write_png(img, files.back(), error)) << error;
    }
    const lf::Vec2 card{16 / CardMedia::kCardPixelsPerUnit, 16 / CardMedia::kCardPixelsPerUnit};
    struct Case {
        const char* what;
        bool hold_a;             // a card still shows a
        bool show_a_last;        // a was shown after b
        std::vector<bool> kept;  // a, b, c after c arrives
    };
    const Case cases[] = {
        {"the least recently shown goes", false, false, {false, true, true}},
        {"a picture shown again is kept over one shown since", false, true, {true, false, true}},
        {"one a card shows stays however old", true, false, {true, false, true}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        lf::SceneTree tree;
        CardMedia media(tree);
        const auto bring = [&](std::size_t i) {
            media.start_card_pictures({files[i]}, card);
            media.finish_started();
            return media.ready_card_picture(files[i]);
        };
        lf::TextureRef a = bring(0);
        ASSERT_TRUE(a);
        ASSERT_TRUE(bring(1));
        const std::size_t one = media.held_bytes() / 2;
        media.set_budget(one * 2);  // room for two
        if (k.show_a_last) media.ready_card_picture(files[0]);
        if (!k.hold_a) a.reset();
        ASSERT_TRUE(bring(2));
        EXPECT_LE(media.held_bytes(), one * 2);
        for (std::size_t i = 0; i < 3; ++i) {
            bool pending = true;
            const bool kept = media.ready_card_picture(files[i], &pending) != nullptr;
            EXPECT_EQ(kept, k.kept[i]) << "picture " << i;
            EXPECT_FALSE(pending);  // one let go is not being decoded: the card stands in plain
        }
    }
}

TEST(CardMediaBudget, APictureLetGoIsDecodedAgainWhenAskedFor) {
    testing::ScratchDir dir;
    const std::filesystem::path file = dir.path() / "a.png";
    std::string error;
    ASSERT_TRUE(lf::write_png(lf::Image(8, 8), file, error)) << error;
    lf::SceneTree tree;
    CardMedia media(tree);
    media.start_card_pictures({file}, {8, 8});
    media.finish_started();
    ASSERT_TRUE(media.ready_card_picture(file));
    media.set_budget(0);
    EXPECT_EQ(media.held_bytes(), 0u);
    EXPECT_FALSE(media.ready_card_picture(file));
    const int decoded = media.decode_count();
    media.start_card_pictures({file}, {8, 8});
    media.finish_started();
    const lf::TextureRef again = media.ready_card_picture(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(media.decode_count(), decoded + 1);
    EXPECT_TRUE(media.backdrop(again));  // its softened background came with it
}

}  // namespace
}  // namespace lanefall
