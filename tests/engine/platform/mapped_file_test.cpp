// Files mapped whole: their bytes as written, empty files, and what cannot be mapped.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/platform/mapped_file.hpp"

namespace lf {
namespace {

namespace fs = std::filesystem;

// Checks MappedFile against real files in the system temp folder, mapped and compared byte for
// byte with what was written. The stream here is a temporary, so it is flushed and closed before
// the path is returned for mapping.
fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path p = fs::temp_directory_path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

TEST(MappedFile, HoldsTheFilesBytesAndOutlivesAMove) {
    std::string text(70000, 'x');
    text[0] = 'O', text[69999] = 'S';
    std::optional<MappedFile> kept;
    {
        // The moved-from m is destroyed at the end of this block, so a move that left it owning
        // the mapping would break the read below.
        auto m = MappedFile::open(write("mapped", text), nullptr);
        ASSERT_TRUE(m);
        kept = std::move(*m);
    }
    const auto b = kept->bytes();
    ASSERT_EQ(b.size(), text.size());
    EXPECT_EQ(std::string(b.begin(), b.end()), text);

    auto empty = MappedFile::open(write("mapped_empty", ""), nullptr);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes().empty());
}

TEST(MappedFile, MissingFilesAndFoldersAreRefusedWithAReason) {
    // The second path exists but is a folder.
    for (const fs::path& p :
         {fs::temp_directory_path() / "no_such_file", fs::temp_directory_path()}) {
        std::string error;
        EXPECT_FALSE(MappedFile::open(p, &error)) << p;
        EXPECT_FALSE(error.empty()) << p;
    }
}

}  // namespace
}  // namespace lf
