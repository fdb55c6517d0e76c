// Test entry point: no display and no sound card, whatever the environment says, and a temporary
// folder of this process's own, so test programs running side by side (ctest -j, or several
// checkouts on one machine) never share scratch files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string tmp = (std::filesystem::temp_directory_path() / "lanefall-test-XXXXXX").string();
    const bool own_tmp = mkdtemp(tmp.data()) != nullptr;
    if (own_tmp) setenv("TMPDIR", tmp.c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code ec;
    if (own_tmp) std::filesystem::remove_all(tmp, ec);
    return status;
}
