// The shipped catalogue against its required shape, and the loader's handling of bad files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "game/catalogue/catalogue.hpp"

namespace lanefall {
namespace {

// Checks the shipped catalogue.json against pinned counts, lengths and pacing limits, then gives
// the loader small broken files to refuse. The fixture parses the shipped file once and its tests
// share the result through a static pointer, so they must only read it. The pacing tests first
// pass each song through feel_of, which reduces its two lanes to a few figures they can compare.
// The loader tests build JSON text with song and doc, put it on disk with write_temp and load it
// by path, expecting a CatalogueError that carries both the path and the fault.
constexpr const char* kUp = "scene/wutai_scene/UP_music_beat";
constexpr const char* kNo = "scene/wutai_scene/NO rightcopy_1";
constexpr const char* kPlayPrefix = "scene/music_play_scene/";

std::filesystem::path assets_dir() {
    // The build tree's folder unless the environment points elsewhere.
    const char* d = std::getenv("LANEFALL_ASSETS_DIR");
    return d ? d : LANEFALL_TEST_ASSETS_DIR;
}

// Scales, rounds to the nearest whole number and scales back: 11.2637 at 2 decimals becomes
// 1126.37, then 1126, then 11.26. EXPECT_DOUBLE_EQ allows only a few units in the last place, so a
// long chart time has to be rounded before it can match a short literal.
double round_to(double v, int decimals) {
    double k = std::pow(10.0, decimals);
    return std::round(v * k) / k;
}

class ShippedCatalogue : public ::testing::Test {
  protected:
    // Runs once before the first test of the suite, not before each one, so the JSON is parsed a
    // single time.
    static void SetUpTestSuite() {
        cat = new Catalogue(load_catalogue(assets_dir() / "catalogue.json"));
    }
    static void TearDownTestSuite() { delete cat; }
    static Catalogue* cat;
};
Catalogue* ShippedCatalogue::cat = nullptr;

TEST_F(ShippedCatalogue, AlbumsAndTitles) {
    ASSERT_EQ(cat->albums.size(), 2u);
    ASSERT_NE(cat->find_album(kUp), nullptr);
    ASSERT_NE(cat->find_album(kNo), nullptr);
    ASSERT_EQ(cat->songs.size(), 22u);
    EXPECT_EQ(cat->songs_of(kUp).size(), 12u);
    EXPECT_EQ(cat->songs_of(kNo).size(), 10u);
    std::set<std::string> titles;
    // The set merges equal titles, so a size of 22 proves that no title repeats, even across the
    // two albums.
    for (const auto& s : cat->songs) titles.insert(s.music_name);
    EXPECT_EQ(titles.size(), 22u);
}

TEST_F(ShippedCatalogue, ChartSizes) {
    // Each minimum starts above, and each maximum below, the values expected further down, so the
    // first chart or song replaces them.
    size_t min_chart = 1000, max_chart = 0, min_song = 1000, max_song = 0;
    for (const auto& s : cat->songs) {
        for (const auto* c : {&s.a_value, &s.b_value}) {
            EXPECT_GE(c->size(), 97u) << s.music_name;
            EXPECT_LE(c->size(), 239u) << s.music_name;
            min_chart = std::min(min_chart, c->size());
            max_chart = std::max(max_chart, c->size());
        }
        size_t notes = s.a_value.size() + s.b_value.size();
        min_song = std::min(min_song, notes);
        max_song = std::max(max_song, notes);
    }
    // The loop only sets limits, which a catalogue of equal 150-note charts would pass. These
    // checks also need some chart to reach each limit exactly.
    EXPECT_EQ(min_chart, 97u);
    EXPECT_EQ(max_chart, 239u);
    EXPECT_EQ(min_song, 214u);
    EXPECT_EQ(max_song, 463u);
}

TEST_F(ShippedCatalogue, FirstAndLastEntries) {
    double min_first = 1e9, max_first = 0, min_last = 1e9, max_last = 0;
    int early = 0;
    for (const auto& s : cat->songs) {
        for (const auto* c : {&s.a_value, &s.b_value}) {
            // Has to be fatal: front() here and back() after the inner loop are undefined on an
            // empty vector.
            ASSERT_FALSE(c->empty());
            min_first = std::min(min_first, c->front());
            max_first = std::max(max_first, c->front());
            // Adds 0 or 1 for each note, so this counts single early notes, not songs that start
            // early.
            for (double t : *c) early += t < 1.3;
        }
        // A song ends with the later of its two lanes, so min_last is the earliest end of a song,
        // not of a chart.
        double last = std::max(s.a_value.back(), s.b_value.back());
        min_last = std::min(min_last, last);
        max_last = std::max(max_last, last);
        // A left chart may open before 1.3 s only at 0.99, and a right chart may not at all.
        // Together with early being 1, this leaves one note in the whole catalogue before 1.3 s.
        if (s.a_value.front() < 1.3) {
            EXPECT_DOUBLE_EQ(s.a_value.front(), 0.99) << s.music_name;
        }
        EXPECT_GE(s.b_value.front(), 1.3) << s.music_name;
    }
    EXPECT_DOUBLE_EQ(min_first, 0.99);
    EXPECT_DOUBLE_EQ(round_to(max_first, 2), 11.26);
    EXPECT_DOUBLE_EQ(round_to(min_last, 1), 98.1);
    EXPECT_DOUBLE_EQ(round_to(max_last, 1), 224.8);
    EXPECT_EQ(early, 1);
}

TEST_F(ShippedCatalogue, DuplicatesGapsAndCoincidences) {
    int left_dups = 0, right_dups = 0;
    std::set<std::string> dup_songs;
    double min_gap = 1e9;
    int coincide = 0;
    bool coincide_on_left_pair = false;
    for (const auto& s : cat->songs) {
        for (int lane = 0; lane < 2; ++lane) {
            const auto& c = lane ? s.b_value : s.a_value;
            for (size_t i = 1; i < c.size(); ++i) {
                // Sorted order is what lets the neighbour comparison find every duplicate, and
                // binary_search below requires it.
                ASSERT_LE(c[i - 1], c[i]) << s.music_name;
                // Equal neighbours count as a duplicate and stay out of the gap, which would
                // otherwise have a minimum of 0.
                if (c[i] == c[i - 1]) {
                    (lane ? right_dups : left_dups) += 1;
                    dup_songs.insert(s.music_name);
                } else {
                    min_gap = std::min(min_gap, c[i] - c[i - 1]);
                }
            }
        }
        for (size_t i = 0; i < s.a_value.size(); ++i) {
            // Skips the second copy of a doubled left time, so left {5, 5} against right {5}
            // counts as one coincidence, not two.
            if (i > 0 && s.a_value[i] == s.a_value[i - 1]) continue;
            if (std::binary_search(s.b_value.begin(), s.b_value.end(), s.a_value[i])) {
                ++coincide;
                // Each coincidence overwrites this flag, so it describes the last one found. That
                // is enough because exactly one is expected.
                coincide_on_left_pair =
                    std::count(s.a_value.begin(), s.a_value.end(), s.a_value[i]) == 2;
            }
        }
    }
    EXPECT_EQ(left_dups, 1);
    EXPECT_EQ(right_dups, 1);
    EXPECT_EQ(dup_songs.size(), 2u);
    EXPECT_DOUBLE_EQ(round_to(min_gap, 3), 0.167);
    // The cast truncates. A gap that rounds to 0.167 lies between 0.1665 and 0.1675, which gives
    // 83.25 to 83.75 units and so 83.
    EXPECT_EQ(static_cast<int>(min_gap * 500), 83);  // units of fall at 500 per second
    EXPECT_EQ(coincide, 1);
    EXPECT_TRUE(coincide_on_left_pair);
}

TEST_F(ShippedCatalogue, OpeningsAndScreenIds) {
    std::map<std::string, int> direct;
    std::set<std::string> screens;
    int leading_space = 0;
    bool hyphen = false, fullwidth = false, curved = false, spaces = false;
    bool latin = false, chinese = false, punct = false;
    for (const auto& s : cat->songs) {
        if (s.opening == Opening::direct) ++direct[s.album_stage];
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // prefix test. It is fatal because substr below throws when the string is shorter than the
        // prefix.
        ASSERT_EQ(s.play_screen.rfind(kPlayPrefix, 0), 0u) << s.play_screen;
        const std::string last = s.play_screen.substr(std::string(kPlayPrefix).size());
        EXPECT_EQ(last.find('/'), std::string::npos);
        screens.insert(s.play_screen);
        leading_space += last.front() == ' ';
        spaces |= last.find(' ') != std::string::npos;
        hyphen |= last.find('-') != std::string::npos;
        // These marks take several bytes each in UTF-8, so they are searched for as strings rather
        // than compared as single characters.
        for (const char* fw : {"，", "！", "（", "）", "："})
            fullwidth |= last.find(fw) != std::string::npos;
        for (const char* q : {"“", "”", "‘", "’"}) curved |= last.find(q) != std::string::npos;
        // The bytes are read as unsigned because isalpha and ispunct are undefined for negative
        // values, which UTF-8 bytes above 0x7F could be as plain char.
        for (unsigned char ch : s.music_name) {
            latin |= std::isalpha(ch) != 0;
            // In UTF-8 the main block of Chinese characters starts at E4 B8 80, and continuation
            // bytes stop at 0xBF, so they cannot match. Fullwidth punctuation, which leads with
            // 0xEF, would match too.
            chinese |= ch >= 0xE4;
            punct |= std::ispunct(ch) != 0;
        }
    }
    EXPECT_EQ(direct[kUp], 3);
    EXPECT_EQ(direct[kNo], 1);
    EXPECT_EQ(screens.size(), 22u);
    EXPECT_EQ(leading_space, 2);
    EXPECT_TRUE(spaces && hyphen && fullwidth && curved);
    EXPECT_TRUE(latin && chinese && punct);
}

// What a player meets in one chart, both lanes together.
struct Feel {
    double mean = 0, peak_2s = 0, longest_gap = 0;
    int longest_run = 0;
};

// Merges both lanes into one list in time order and takes all the figures from it. The song needs
// notes at two different times at least, since the mean divides the note count by the span from
// first to last.
Feel feel_of(const SongEntry& s) {
    std::vector<std::pair<double, int>> all;
    for (double t : s.a_value) all.push_back({t, 0});
    for (double t : s.b_value) all.push_back({t, 1});
    // Pairs sort by time and then by lane, so of two notes at the same moment the left one comes
    // first. This order decides how such a pair affects the runs.
    std::sort(all.begin(), all.end());
    Feel f;
    f.mean = all.size() / (all.back().first - all.front().first);
    int run = 0, lane = -1;
    for (size_t i = 0, a = 0; i < all.size(); ++i) {
        if (i) f.longest_gap = std::max(f.longest_gap, all[i].first - all[i - 1].first);
        // Lane starts at -1, which matches no note, so the first note opens a run of 1. Left,
        // left, right, left gives runs of 1, 2, 1, 1 and a longest run of 2.
        run = all[i].second == lane ? run + 1 : 1;
        lane = all[i].second;
        f.longest_run = std::max(f.longest_run, run);
        while (all[i].first - all[a].first >= 2.0) ++a;
        // Index a only moves forward, until the notes from a to i span less than 2 s; half their
        // count is the notes per second. For times 0, 0.5, 1.9 and 2.0, the last note pushes out
        // the one at 0, leaving 3 notes, or 1.5 per second.
        f.peak_2s = std::max(f.peak_2s, (i - a + 1) / 2.0);
    }
    return f;
}

TEST_F(ShippedCatalogue, ChartsKeepMovingAndSwitchLanes) {
    for (const auto& s : cat->songs) {
        const Feel f = feel_of(s);
        EXPECT_LE(f.longest_gap, 6.0) << s.music_name << ": a silence once the chart has begun";
        EXPECT_LE(f.longest_run, 12) << s.music_name << ": too many notes in one lane in a row";
    }
}

TEST_F(ShippedCatalogue, EachAlbumRisesFromEasiestToHardest) {
    for (const char* stage : {kUp, kNo}) {
        // The order in which songs_of returns the songs is itself under test: each must have a
        // strictly higher mean than the one before it, so a tie fails.
        const auto songs = cat->songs_of(stage);
        ASSERT_GE(songs.size(), 2u);
        // A zero mean before the first song lets it pass with any positive density.
        Feel prev{};
        for (const SongEntry* s : songs) {
            const Feel f = feel_of(*s);
            EXPECT_GT(f.mean, prev.mean) << s->music_name << " is no harder than the song before";
            prev = f;
        }
        const Feel easy = feel_of(*songs.front()), hard = feel_of(*songs.back());
        EXPECT_GE(hard.mean, 2 * easy.mean) << stage;
        EXPECT_GE(hard.peak_2s, 2 * easy.peak_2s) << stage;
    }
}

// Loader faults: each bad file gives an error that names the file and says what is wrong.
std::filesystem::path write_temp(const std::string& name, const std::string& text) {
    auto p = std::filesystem::temp_directory_path() / ("lanefall_cat_" + name + ".json");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // caller loads it. A second call with the same name overwrites the file.
    std::ofstream(p) << text;
    return p;
}

const char* kAlbum =
    R"({"stage": "s/a", "title": "A", "picture": "pictures/a.png", "preview": "previews/a.ogg"})";
// The fixed members end in a comma, so fields must hold at least one member and no trailing comma.
std::string song(const std::string& fields) {
    return R"({"title": "T", "composer": "C", "album_stage": "s/a", "play_screen": "scene/music_play_scene/ T",
    "music": "music/t.ogg", "preview": "previews/t.ogg", "picture": "pictures/t.png",)" +
           fields + "}";
}
// Wraps the songs, separated by commas, beside the single album s/a. A song that names any other
// stage is therefore a fault.
std::string doc(const std::string& songs) {
    return std::string(R"({"albums": [)") + kAlbum + R"(], "songs": [)" + songs + "]}";
}

TEST(CatalogueLoader, ReadsAValidFile) {
    auto p = write_temp(
        "ok", doc(song(R"("opening": "direct", "a_value": [0.99, 1.5, 1.5], "b_value": [])")));
    Catalogue c = load_catalogue(p);
    ASSERT_EQ(c.songs.size(), 1u);
    EXPECT_EQ(c.songs[0].opening, Opening::direct);
    EXPECT_EQ(c.songs[0].play_screen,
              "scene/music_play_scene/ T");  // kept exactly, leading space included
    // The repeated 1.5 must survive: times have to be non-decreasing, not strictly rising. An
    // empty lane is valid as well.
    EXPECT_EQ(c.songs[0].a_value, (std::vector<double>{0.99, 1.5, 1.5}));
    EXPECT_TRUE(c.songs[0].b_value.empty());
    // Comparing addresses shows that the lookup returns the stored song itself, and the next line
    // that an id without the space finds nothing.
    EXPECT_EQ(c.find_by_play_screen("scene/music_play_scene/ T"), &c.songs[0]);
    EXPECT_EQ(c.find_by_play_screen("scene/music_play_scene/T"), nullptr);
}

TEST(CatalogueLoader, NamesTheFileAndTheFault) {
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // Each case names its temp file, gives the bad text and a fragment its message must contain.
    // Cases that alter a member song() fixes, such as the stage or the music path, spell out the
    // whole object.
    const Case cases[] = {
        {"syntax", "{\"albums\": [", "not valid JSON"},
        {"no_songs", std::string(R"({"albums": []})"), "\"songs\""},
        {"opening", doc(song(R"("opening": "slide", "a_value": [], "b_value": [])")),
         "\"opening\""},
        {"unsorted", doc(song(R"("opening": "fade", "a_value": [2.0, 1.0], "b_value": [])")),
         "non-decreasing"},
        {"not_number", doc(song(R"("opening": "fade", "a_value": ["1"], "b_value": [])")),
         "not a number"},
        {"missing_chart", doc(song(R"("opening": "fade", "a_value": [])")), "\"b_value\""},
        {"escape",
         doc(R"({"title": "T", "composer": "C", "album_stage": "s/a", "play_screen": "p", "opening": "fade",
         "a_value": [], "b_value": [], "music": "../../etc/passwd", "preview": "p.ogg", "picture": "p.png"})"),
         "inside the content folder"},
        {"absolute",
         doc(R"({"title": "T", "composer": "C", "album_stage": "s/a", "play_screen": "p", "opening": "fade",
         "a_value": [], "b_value": [], "music": "/tmp/x.ogg", "preview": "p.ogg", "picture": "p.png"})"),
         "inside the content folder"},
        {"stage",
         doc(R"({"title": "T", "composer": "C", "album_stage": "s/b", "play_screen": "p", "opening": "fade",
         "a_value": [], "b_value": [], "music": "m.ogg", "preview": "p.ogg", "picture": "p.png"})"),
         "unknown album stage"},
        // numbers beyond a double anywhere, even in a member nothing reads
        {"huge_number",
         doc(song(R"("opening": "fade", "a_value": [], "b_value": [], "unused": 1e999)")),
         "not valid JSON"},
        {"huge_time", doc(song(R"("opening": "fade", "a_value": [-1e400], "b_value": [])")),
         "not valid JSON"},
        {"empty_screen",
         doc(R"({"title": "Named", "composer": "C", "album_stage": "s/a", "play_screen": "", "opening": "fade",
         "a_value": [], "b_value": [], "music": "m.ogg", "preview": "p.ogg", "picture": "p.png"})"),
         "(Named): empty \"play_screen\""},
        {"fixed_screen",
         doc(R"({"title": "Named", "composer": "C", "album_stage": "s/a", "play_screen": "ui_bujian/start", "opening": "fade",
         "a_value": [], "b_value": [], "music": "m.ogg", "preview": "p.ogg", "picture": "p.png"})"),
         "(Named): \"play_screen\" ui_bujian/start is one of the game's own screens"},
        {"twice",
         doc(song(R"("opening": "fade", "a_value": [], "b_value": [])") + "," +
             song(R"("opening": "fade", "a_value": [], "b_value": [])")),
         "twice"},
    };
    for (const auto& c : cases) {
        auto p = write_temp(c.name, c.text);
        try {
            // The same reserved screens go in with every case, but only fixed_screen uses one of
            // them.
            const std::string_view fixed[] = {"ui_bujian/start", "scene/options"};
            load_catalogue(p, fixed);
            // Non-fatal, so one wrongly accepted file does not hide the results of the remaining
            // cases.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const CatalogueError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find(p.string()), std::string::npos) << c.name << ": " << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << c.name << ": " << what;
        }
    }
}

TEST(CatalogueLoader, MissingFileIsAClearError) {
    const auto p = std::filesystem::temp_directory_path() / "lanefall_no_such_catalogue.json";
    try {
        load_catalogue(p);
        FAIL() << "accepted a missing file";
    } catch (const CatalogueError& e) {
        EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos);
    }
}

}  // namespace
}  // namespace lanefall
