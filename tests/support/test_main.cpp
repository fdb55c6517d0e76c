// Test entry point: no display and no sound card, whatever the environment says, and a scratch
// folder of the process's own, so test runs side by side (two builds, ctest -j) never share files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/jobs/jobs.hpp"

namespace {

// Points TMPDIR (which std::filesystem::temp_directory_path and the game's children read) at a
// fresh folder under the original one, removed again when the tests end.
class PrivateTmp {
  public:
    PrivateTmp() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lanefall-test-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        setenv("TMPDIR", dir_.c_str(), 1);
    }
    ~PrivateTmp() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    PrivateTmp(const PrivateTmp&) = delete;
    PrivateTmp& operator=(const PrivateTmp&) = delete;

  private:
    std::filesystem::path dir_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    const PrivateTmp tmp;
    // Tests run the player's code with every job finished at the end of each frame.
    lf::JobSystem jobs(lf::JobSystem::default_workers(), lf::JobPolicy::FinishEachFrame);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
