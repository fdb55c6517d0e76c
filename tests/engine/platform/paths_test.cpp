// The assets root, content file lookup and the per-user data folder.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/log/log.hpp"
#include "engine/platform/paths.hpp"

namespace lf {
namespace {

namespace fs = std::filesystem;

// Runs asset root lookup, asset paths, textures and the data folder against a real folder tree
// under the system temp directory. SetUp builds a fresh tree for each test, with
// content/images/a.png in it, and TearDown deletes it. The program name lives outside the fixture,
// so a test that sets it has to clear it itself.
class Paths : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("lf_paths_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that ended before TearDown may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir / "content" / "images");
        std::ofstream(dir / "content" / "images" / "a.png") << "x";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Paths, AssetsRootPrecedence) {
    const fs::path content = dir / "content";
    const fs::path exe = dir / "prefix" / "bin";
    EXPECT_EQ(Assets::resolve_root(content.string(), "", exe), content);
    EXPECT_EQ(Assets::resolve_root("", content, exe), content);
    // Installed content sits in a folder named after the program.
    set_program_name("somegame");
    // The answer is worked out from the program's folder, prefix/bin to prefix/share/somegame, and
    // returned although nothing exists there yet.
    EXPECT_EQ(Assets::resolve_root("", dir / "no_build_content", exe),
              dir / "prefix" / "share" / "somegame");
    set_program_name("");
    // A root asked for by name must exist: the typo throws instead of falling back to content,
    // which is there.
    EXPECT_THROW(Assets::resolve_root((dir / "typo").string(), content, exe), PathError);

    // Once installed beside the binary, that copy wins over a build tree that still exists.
    set_program_name("somegame");
    const fs::path installed = dir / "prefix" / "share" / "somegame";
    fs::create_directories(installed);
    std::ofstream(installed / "catalogue.json") << "{}";
    EXPECT_EQ(Assets::resolve_root("", content, exe), installed);
    // The root asked for by name still beats the installed copy.
    EXPECT_EQ(Assets::resolve_root(content.string(), content, exe), content);
    set_program_name("");
}

TEST_F(Paths, MissingAssetsNameTheFile) {
    const Assets assets(dir / "content");
    EXPECT_EQ(assets.path("images/a.png"), dir / "content" / "images" / "a.png");
    EXPECT_TRUE(assets.exists("images/./a.png"));
    // The second path climbs out and back to the real a.png, so it is refused for leaving the
    // root, not for being missing. The last one exists but is a folder.
    for (const char* bad :
         {"images/missing.png", "../content/images/a.png", "/etc/passwd", "images"}) {
        EXPECT_FALSE(assets.exists(bad)) << bad;
        try {
            assets.path(bad);
            ADD_FAILURE() << bad;
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(fs::path(bad).filename().string()),
                      std::string::npos)
                << e.what();
        }
    }
    try {
        Assets(dir / "nowhere").path("catalogue.json");
        ADD_FAILURE();
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("no assets folder"), std::string::npos) << e.what();
    }
}

// A picture that went missing or bad after the start-up check shows a plain placeholder instead
// of ending the game.
TEST_F(Paths, ABadPictureIsAPlainPlaceholder) {
    const Assets assets(dir / "content");
    // Opening and closing the stream without writing leaves a file of zero bytes.
    std::ofstream(dir / "content" / "empty.png");
    std::ofstream(dir / "content" / "text.png") << "not a picture";
    for (const char* bad : {"empty.png", "text.png", "gone.png", "../outside.png"}) {
        TextureRef t;
        EXPECT_NO_THROW(t = assets.texture(bad)) << bad;
        EXPECT_EQ(t, placeholder_texture()) << bad;
    }
}

TEST_F(Paths, DataFolderIsCreatedOrRefusedClearly) {
    // None of the three levels exists yet, so the parents must be created too.
    const fs::path data = dir / "a" / "b" / "data";
    EXPECT_EQ(user_data_dir(data.string()), data);
    EXPECT_TRUE(fs::is_directory(data));
    std::ofstream(dir / "file") << "x";
    EXPECT_THROW(user_data_dir((dir / "file").string()), PathError);
    // Here a parent is a plain file, so the folder cannot be created.
    EXPECT_THROW(user_data_dir((dir / "file" / "sub").string()), PathError);
}

}  // namespace
}  // namespace lf
