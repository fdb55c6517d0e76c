// What dropping background work costs the game thread, as players drop it: a play screen's
// preparation given up during the fade (a song chosen over another), a batch of card pictures
// and a start picture still being made. Each is dropped a few milliseconds after it started,
// while its work runs; only the drop is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "engine/canvas/content_scale.hpp"
#include "engine/platform/paths.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/gameplay/play_preparation.hpp"
#include "game/gameplay/play_screen.hpp"
#include "game/screens/start_pictures.hpp"
#include "game/selection/card_media.hpp"
#include "game/selection/selection_screens.hpp"
#include "game/transition/screen_ids.hpp"

// Also builds against the code before the job system, for the figures before and after.
#if __has_include("engine/jobs/jobs.hpp")
#include "engine/jobs/jobs.hpp"
#define LF_HAS_JOBS 1
#endif

namespace {

using namespace lanefall;
using Clock = std::chrono::steady_clock;

const std::filesystem::path kContent = LANEFALL_BUILD_CONTENT_DIR;

// The player's policy: work runs in the background while the game thread goes on.
struct Background {
#ifdef LF_HAS_JOBS
    Background() {
        lf::JobSystem::current()->set_policy(lf::JobPolicy::Background);
    }
    ~Background() {
        lf::JobSystem::current()->set_policy(lf::JobPolicy::FinishEachFrame);
    }
#endif
};

// Times `drop` after `start` has run for a few milliseconds, then lets the workers settle.
template <class Start, class Drop>
void time_drop(benchmark::State& state, Start start, Drop drop) {
    const Background bg;
    for (auto _ : state) {
        auto work = start();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        const auto t0 = Clock::now();
        drop(work);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
}

void BM_DropPlayPreparation(benchmark::State& state) {
    const Catalogue cat = load_catalogue(kContent / content::catalogue);
    PlaySettings settings;
    settings.content_root = kContent;
    const lf::ContentScale view = lf::ContentScale::fit({1920, 1080});
    time_drop(
        state,
        [&] {
            return std::make_unique<PlayPreparation>(cat.songs.front(), settings,
                                                     std::optional<lf::ContentScale>(view));
        },
        [](std::unique_ptr<PlayPreparation>& p) { p.reset(); });
}
BENCHMARK(BM_DropPlayPreparation)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_DropCardBatch(benchmark::State& state) {
    const Catalogue cat = load_catalogue(kContent / content::catalogue);
    const lf::Assets assets(kContent);
    const auto files = AlbumStage::picture_files(cat, assets, screen_id::stage_up);
    lf::SceneTree tree;
    time_drop(
        state,
        [&] {
            auto media = std::make_unique<CardMedia>(tree);
            media->start_card_pictures(files, CardLook{}.size);
            return media;
        },
        [](std::unique_ptr<CardMedia>& m) { m.reset(); });
}
BENCHMARK(BM_DropCardBatch)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_DropStartPicture(benchmark::State& state) {
    const lf::Assets assets(kContent);
    std::vector<std::filesystem::path> files;
    for (std::size_t i = 0; i < content::start_background_count; ++i)
        files.push_back(assets.path(content::start_background(i)));
    lf::SceneTree tree;
    struct Work {
        std::unique_ptr<StartPictures> pictures;
        std::optional<decltype(std::declval<StartPictures&>().look({}, 0, {}))> look;
    };
    time_drop(
        state,
        [&] {
            Work w{std::make_unique<StartPictures>(tree), std::nullopt};
            w.look.emplace(w.pictures->look(files, 0, {1920, 1080, 640, 360}));
            return w;
        },
        [](Work& w) {
            w.look.reset();
            w.pictures.reset();
        });
}
BENCHMARK(BM_DropStartPicture)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
