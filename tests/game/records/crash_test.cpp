// A process killed at random moments while it saves never leaves a damaged data.sav behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include "game/records/data_folder_lock.hpp"
#include "game/records/safe_file.hpp"
#include "game/records/world_scr.hpp"
#include "records_fixture.hpp"

namespace lanefall {
namespace {

using testing::FakeBuses;
using testing::ScratchDir;

constexpr int kTitles = 120;  // a large file widens the window in which a kill can land mid-write

void fill(WorldScr& world, std::int64_t generation) {
    for (int t = 0; t < kTitles; ++t) {
        const std::string title = "曲目「" + std::to_string(t) + "」";
        world.max_score[title] = count_to_text(generation * 1000 + t);
        world.high_hited[title] = count_to_text(generation);
    }
}

// The generation a save file holds, or -1 when the file is damaged or mixes generations.
std::int64_t generation_in(const std::filesystem::path& save) {
    const auto parsed = records_from_json(testing::read_text(save));
    if (!parsed || parsed->high_hited.size() != kTitles || parsed->max_score.size() != kTitles) {
        return -1;
    }
    const std::int64_t g = count_from_text(parsed->high_hited.begin()->second);
    for (int t = 0; t < kTitles; ++t) {
        const std::string title = "曲目「" + std::to_string(t) + "」";
        const auto hh = parsed->high_hited.find(title);
        const auto ms = parsed->max_score.find(title);
        if (hh == parsed->high_hited.end() || ms == parsed->max_score.end()) return -1;
        if (hh->second != count_to_text(g) || ms->second != count_to_text(g * 1000 + t)) return -1;
    }
    return g;
}

// Saves generation after generation, reporting each finished save on `report`; never returns.
[[noreturn]] void save_forever(const std::filesystem::path& dir, int report) {
    FakeBuses buses;
    WorldScr world(dir, buses);
    world.load_game();
    std::int64_t g = count_from_text(world.high_hited.begin()->second);
    for (;;) {
        fill(world, ++g);
        world.save_game();
        if (::write(report, &g, sizeof g) != static_cast<ssize_t>(sizeof g)) ::_exit(1);
    }
}

TEST(SaveCrash, KilledMidSaveLeavesTheOldOrTheNewRecords) {
    ScratchDir dir;
    FakeBuses buses;
    WorldScr world(dir.path(), buses);
    fill(world, 0);
    world.save_game();
    ASSERT_EQ(generation_in(world.SAVE_PATH), 0);

    // Spread the kills over about three saves' time, whatever this disk's sync costs.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) world.save_game();
    const auto save_us =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
            .count() /
        3;
    std::mt19937 rng(20240607);
    std::uniform_int_distribution<long> delay_us(0, 3 * save_us + 50);

    std::int64_t on_disk = 0;
    for (int round = 0; round < 200; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            save_forever(dir.path(), fds[1]);
        }
        ::close(fds[1]);
        // Half the kills land before the first save completes, half later in the loop.
        std::int64_t last_done = on_disk, g = 0;
        if (round % 2 == 1) {
            ASSERT_EQ(::read(fds[0], &last_done, sizeof last_done),
                      static_cast<ssize_t>(sizeof last_done));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        while (::read(fds[0], &g, sizeof g) == static_cast<ssize_t>(sizeof g)) last_done = g;
        ::close(fds[0]);

        const std::int64_t found = generation_in(world.SAVE_PATH);
        ASSERT_TRUE(found == last_done || found == last_done + 1)
            << "round " << round << ": file holds generation " << found << ", last finished save "
            << last_done;
        on_disk = found;
    }
    EXPECT_GT(on_disk, 0);

    // The next game to take the folder clears what the kills left, and only that.
    int stale = 0;
    for (const auto& name : testing::names_in(dir.path())) {
        EXPECT_TRUE(name == "data.sav" || is_temporary_name(name)) << name;
        stale += is_temporary_name(name);
    }
    DataFolderLock lock(dir.path());
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(lock.removed_temporaries(), stale);
    EXPECT_EQ(testing::names_in(dir.path()),
              (std::vector<std::string>{"data.sav", DataFolderLock::kFileName}));
    EXPECT_EQ(generation_in(world.SAVE_PATH), on_disk);
}

}  // namespace
}  // namespace lanefall
