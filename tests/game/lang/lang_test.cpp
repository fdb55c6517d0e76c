// The texts in the player's language: the catalogue reader, the fallback to the Chinese texts,
// and every text the game shows, on every screen, in English.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/canvas/text.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/widgets.hpp"
#include "game/lang/lang.hpp"
#include "game/lang/mo_file.hpp"
#include "game/screens/credits.hpp"
#include "game/screens/menu_button.hpp"
#include "game/transition/screen_ids.hpp"
#include "tests/game/screens/game_fixture.hpp"

namespace lanefall {
namespace {

const std::filesystem::path kMo =
    std::filesystem::path(LANEFALL_TEST_LOCALE_DIR) / "en" / "LC_MESSAGES" / "lanefall.mo";

// U+4E00..U+9FFF, the CJK ideographs, are E4 B8 80 to E9 BF BF in UTF-8.
bool has_cjk(const std::string& s) {
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0xE4 && b <= 0xE9) return true;
    }
    return false;
}

std::string bytes_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct English : ::testing::Test {
    void SetUp() override {
        set_locale_dir(LANEFALL_TEST_LOCALE_DIR);
        set_language("en");
    }
    void TearDown() override { set_language("zh"); }
};

TEST_F(English, TextsComeFromTheCatalogueAndFallBackToTheChinese) {
    ASSERT_GT(catalogue_size(), 50u);
    EXPECT_STREQ(tr("返回"), "Back");
    EXPECT_EQ(trf("{} 首 · 选一首歌开始", {"12"}), "12 songs · pick a song to start");
    // A text without an entry shows as written, never as nothing.
    EXPECT_STREQ(tr("没有这一条"), "没有这一条");
    set_language("zh");
    EXPECT_STREQ(tr("返回"), "返回");
    EXPECT_EQ(trf("已按 {} / {}", {"3", "16"}), "已按 3 / 16");
}

TEST(MoFile, DamagedCataloguesAreRefusedWhole) {
    const std::string good = bytes_of(kMo);
    ASSERT_TRUE(parse_mo(good));
    std::string bad_magic = good;
    bad_magic[0] = 'x';
    std::string huge_count = good;
    huge_count[8] = huge_count[9] = huge_count[10] = huge_count[11] = '\x7f';
    std::string far_offset = good;
    // The first original's offset, pointed past the end.
    const std::size_t table = static_cast<unsigned char>(good[12]);
    far_offset[table + 4] = far_offset[table + 5] = far_offset[table + 6] = '\xff';
    for (const std::string& bytes :
         {std::string(), good.substr(0, 27), good.substr(0, good.size() / 2), bad_magic, huge_count,
          far_offset})
        EXPECT_FALSE(parse_mo(bytes)) << bytes.size();
}

TEST_F(English, EveryCreditsTextHasAnEnglishEntry) {
    const Credits& c = game_credits();
    std::vector<std::string> texts{c.title, c.closing};
    for (const auto& s : c.sections) {
        texts.push_back(s.heading);
        for (const auto& l : s.lines)
            for (const std::string* t : {&l.text, &l.note, &l.name, &l.licence, &l.copyright})
                texts.push_back(*t);
    }
    for (const std::string& t : texts)
        if (has_cjk(t)) EXPECT_TRUE(catalogue_has(t)) << t;
}

// Each screen in English shows no Chinese but the songs' and albums' own names.
struct EnglishScreens : testing::GameFixture {
    void SetUp() override {
        testing::write_text(dir.path() / "config.ini", "[interface]\nlanguage = en\n");
        GameFixture::SetUp();
    }
    void TearDown() override { set_language("zh"); }
    std::vector<std::string> texts_under(lf::Node& n) {
        std::vector<std::string> out;
        if (auto* l = dynamic_cast<lf::Label*>(&n)) out.push_back(l->text());
        if (auto* t = dynamic_cast<lf::Text*>(&n)) out.push_back(t->text());
        if (auto* b = dynamic_cast<lf::Button*>(&n)) out.push_back(b->caption());
        if (auto* m = dynamic_cast<MenuButton*>(&n)) out.push_back(m->latin());
        for (const auto& c : n.children()) {
            auto more = texts_under(*c);
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }
};

TEST_F(EnglishScreens, NoChineseButTheSongsOwnNames) {
    const Catalogue& cat = game->catalogue();
    std::vector<std::string> names{"中文"};  // the language's own name on the gameplay page
    for (const auto& s : cat.songs) names.insert(names.end(), {s.music_name, s.composer});
    for (const auto& a : cat.albums) names.push_back(a.title);
    std::vector<std::string> ids{screen_id::start,    screen_id::albums,       screen_id::options,
                                 screen_id::gameplay, screen_id::calibration,  screen_id::thanks,
                                 cat.albums[0].stage, cat.songs[0].play_screen};
    for (const std::string& id : ids) {
        ASSERT_TRUE(tree().change_screen_now(id)) << id;
        run(0.3);
        if (id == cat.songs[0].play_screen) {
            // The pause panel and the results have their texts from the start.
            auto* play = tree().current_screen();
            ASSERT_NE(play, nullptr);
        }
        for (const std::string& t : texts_under(*tree().current_screen())) {
            if (!has_cjk(t)) continue;
            const bool a_name = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
                return !n.empty() && t.find(n) != std::string::npos;
            });
            EXPECT_TRUE(a_name) << id << ": \"" << t << "\"";
        }
    }
}

}  // namespace
}  // namespace lanefall
