// The fuzzers' corpora replayed as ordinary tests: every file, and every file cut short at a few
// lengths, through each reader's target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/fuzz_targets.hpp"

namespace lanefall::fuzz {
namespace {

using Target = int (*)(const std::uint8_t*, std::size_t);

void replay(const char* corpus, Target target) {
    const auto dir = std::filesystem::path(LANEFALL_CORPUS_DIR) / corpus;
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        // Names the corpus file in any failure reported while it is being replayed.
        SCOPED_TRACE(e.path().string());
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        // The result is not looked at, because a broken promise ends the whole process through
        // require().
        target(bytes.data(), bytes.size());
        // A file of 10 bytes is cut to 1, 3, 5 and 9. For a file of one byte the cuts of 0 give
        // the target an empty input; for an empty file the check below skips every cut.
        for (const std::size_t cut : {std::size_t{1}, bytes.size() / 3, bytes.size() / 2,
                                      bytes.size() - (bytes.empty() ? 0 : 1)})
            if (cut < bytes.size()) target(bytes.data(), cut);
        ++files;
    }
    // A corpus directory without entries would otherwise pass with nothing tested.
    EXPECT_GT(files, 0) << "empty corpus " << dir;
}

TEST(FuzzCorpus, Save) {
    replay("save", save);
}
TEST(FuzzCorpus, Settings) {
    replay("settings", settings);
}
TEST(FuzzCorpus, TextCatalogue) {
    replay("mo", mo);
}
TEST(FuzzCorpus, Catalogue) {
    replay("catalogue", catalogue);
}
TEST(FuzzCorpus, Vorbis) {
    replay("vorbis", vorbis);
}

}  // namespace
}  // namespace lanefall::fuzz
