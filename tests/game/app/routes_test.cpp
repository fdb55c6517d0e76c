// One list of screens: the fixed routes are the reserved ids, and every other id is the
// catalogue's, each registered once.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "game/app/routes.hpp"
#include "game/transition/screen_ids.hpp"

namespace lanefall {
namespace {

const std::filesystem::path kContent = LANEFALL_TEST_CONTENT_DIR;

// Reads the file anew on each call, so a caller can edit its copy without affecting the next case.
nlohmann::json catalogue_json() {
    std::ifstream in(kContent / content::catalogue);
    return nlohmann::json::parse(in);
}

TEST(Routes, TheFixedScreensAreTheReservedIdsAndEveryOtherIdIsTheCataloguesOnce) {
    const std::vector<std::string>& fixed = fixed_screen_ids();
    // Compared as sets, so the order in which the fixed ids are listed does not matter.
    EXPECT_EQ(std::set<std::string>(fixed.begin(), fixed.end()),
              (std::set<std::string>{screen_id::start, screen_id::albums, screen_id::options,
                                     screen_id::calibration, screen_id::thanks,
                                     screen_id::stage_mine, screen_id::gameplay}));

    const lf::Assets assets(kContent);
    const Catalogue cat = load_catalogue(kContent / content::catalogue, reserved_screen_ids());
    lf::ScreenRegistry reg;
    register_routes(reg, {.assets = assets, .catalogue = cat});
    std::set<std::string> want(fixed.begin(), fixed.end());
    for (const AlbumEntry& a : cat.albums) want.insert(a.stage);
    for (const SongEntry& s : cat.songs) want.insert(s.play_screen);
    // A set silently swallows duplicates. Equal sizes prove that no stage or play screen repeats
    // another or takes a fixed id, so the comparison below cannot hide a clash.
    EXPECT_EQ(want.size(), fixed.size() + cat.albums.size() + cat.songs.size());
    const std::vector<std::string> ids = reg.ids();
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), want);
}

TEST(Routes, ACatalogueTakingAScreensIdIsRefusedNamingIt) {
    struct Case {
        std::string name;
        std::function<void(nlohmann::json&)> edit;
        std::string fault;
    };
    std::vector<Case> cases;
    // Each fixed id is tried in turn as the first song's play screen, so a newly added fixed
    // screen is covered without a change here.
    for (const std::string& id : fixed_screen_ids())
        cases.push_back({"song as " + id,
                         [id](nlohmann::json& j) { j["songs"][0]["play_screen"] = id; },
                         "\"play_screen\" " + id + " is one of the game's own screens"});
    cases.push_back({"stage as the options screen",
                     [](nlohmann::json& j) {
                         // The old name is copied before it is overwritten, because the album's
                         // songs are found by it. They move along with the album, so the reserved
                         // id is the only fault and not also a song on an unknown stage.
                         const std::string old = j["albums"][0]["stage"];
                         j["albums"][0]["stage"] = screen_id::options;
                         for (auto& s : j["songs"])
                             if (s["album_stage"] == old) s["album_stage"] = screen_id::options;
                     },
                     "\"stage\" scene/options is one of the game's own screens"});
    // The stage is taken from the second album, so the catalogue under test must have at least
    // two.
    cases.push_back(
        {"song as a stage",
         [](nlohmann::json& j) { j["songs"][0]["play_screen"] = j["albums"][1]["stage"]; },
         "is an album's stage"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json j = catalogue_json();
        c.edit(j);
        try {
            parse_catalogue(j.dump(), "catalogue.json", reserved_screen_ids());
            // Reached only if the parser did not throw. An exception of another type is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const CatalogueError& e) {
            // Only part of the message is matched, which leaves the parser free to add where the
            // fault lies.
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

TEST(Routes, RegisteringAnIdTwiceIsAnErrorNotAReplacement) {
    lf::ScreenRegistry reg;
    reg.add("a", [] { return std::make_unique<lf::Node>("first"); });
    EXPECT_THROW(reg.add("a", [] { return std::make_unique<lf::Node>("second"); }),
                 std::logic_error);
    // The refused call must leave the registry as it was, so the id still builds the first node.
    EXPECT_EQ(reg.build("a")->name(), "first");
}

}  // namespace
}  // namespace lanefall
