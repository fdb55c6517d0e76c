// The compositions behind the songs: every song has parts and a form of its own, so no two sound
// alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace lanefall {
namespace {

using nlohmann::json;

std::map<std::string, json> compositions() {
    std::map<std::string, json> out;
    for (const auto& e : std::filesystem::directory_iterator(
             std::filesystem::path(LANEFALL_TEST_ASSETS_DIR) / "songs"))
        if (e.path().extension() == ".json")
            out[e.path().stem().string()] = json::parse(std::ifstream(e.path()));
    return out;
}

// The drum, bass, chord and arpeggio patterns a song plays. The one-bar closing chord is a cadence,
// not a part, and melodies are checked by ear, not here.
std::set<std::string> parts_of(const json& comp) {
    std::map<std::string, std::string> role;
    for (const auto& [name, track] : comp.at("tracks").items())
        role[name] = track.at("role").get<std::string>();
    std::set<std::string> parts;
    for (const json& sec : comp.at("sections")) {
        if (sec.at("bars").get<int>() < 2) continue;
        for (const auto& [key, value] : sec.items()) {
            const bool part = role.count(key) && role[key] != "melody";
            if ((part || key == "fill") && value.is_string()) {
                const std::string r = part ? role[key] : "drums";
                parts.insert(r + " " + comp.at("patterns").at(value.get<std::string>()).dump());
            }
        }
    }
    return parts;
}

TEST(Compositions, NoTwoSongsShareAPartOrAForm) {
    const auto comps = compositions();
    ASSERT_EQ(comps.size(), 22u);
    std::map<std::string, std::string> part_owner, form_owner;
    for (const auto& [id, comp] : comps) {
        for (const std::string& p : parts_of(comp)) {
            auto [it, fresh] = part_owner.emplace(p, id);
            EXPECT_TRUE(fresh) << id << " and " << it->second << " share " << p;
        }
        std::string form;
        for (const json& sec : comp.at("sections"))
            form +=
                sec.at("name").get<std::string>() + std::to_string(sec.at("bars").get<int>()) + " ";
        auto [it, fresh] = form_owner.emplace(form, id);
        EXPECT_TRUE(fresh) << id << " and " << it->second << " share the form " << form;
    }
}

}  // namespace
}  // namespace lanefall
