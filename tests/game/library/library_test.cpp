// The library over the corpus: what it decodes and how, what it skips and why, and what a rescan
// reads again.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>

#include "corpus.hpp"
#include "engine/audio/sndfile_stream.hpp"
#include "engine/audio/vorbis_decoder.hpp"
#include "game/library/library.hpp"
#include "game/transition/screen_ids.hpp"

namespace lanefall {
namespace {

namespace fs = std::filesystem;
// Runs Library over a generated folder of songs and compares the scan's lines with what
// make_corpus said about the files. The library tests share that folder on disk, together with the
// analyses that scans keep under data/library; every Library object is new, so whatever passes
// from one scan to the next passes through those files. Songs found by a scan are then opened as
// streams that check their stamps. The last tests cover the folder list in config.ini and compare
// two decoders on one song.
const fs::path kContent = LANEFALL_TEST_CONTENT_DIR;

// GoogleTest makes a new fixture object for each test, so the corpus lives in static members,
// filled before the first test and removed after the last.
class LibraryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root_ = fs::temp_directory_path() / ("lanefall_library_" + std::to_string(::getpid()));
        files_ = test::make_corpus(kContent / "music/01_neon_rain.ogg", root_ / "data/songs");
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    // Sets up two collisions: the play screen that the key of opus.opus would lead to is already
    // taken, and so is the title "Flac Title". The first test checks how the library resolves
    // both.
    LibraryConfig config() const {
        LibraryConfig c;
        c.data_dir = root_ / "data";
        c.taken_screens.insert(std::string(screen_id::own_play_folder) + key_of(song("opus.opus")));
        c.taken_titles.insert("Flac Title");
        return c;
    }
    static fs::path song(const std::string& name) { return root_ / "data/songs" / name; }
    // Keyed by path, so the tests do not depend on scan order. Two lines for one file would
    // collapse into one entry.
    static std::map<fs::path, ScanLine> by_path(const std::vector<ScanLine>& lines) {
        std::map<fs::path, ScanLine> out;
        for (const auto& l : lines) out[l.music] = l;
        return out;
    }

    static inline fs::path root_;
    static inline std::vector<test::CorpusFile> files_;
};

TEST_F(LibraryTest, DecodesEveryFormatAndSkipsEveryBrokenFileByName) {
    Library lib;
    lib.configure(config());
    // Starts as the opposite of the expected answer, so the scan itself must set it.
    bool readable = false;
    const auto lines = by_path(lib.scan_and_wait(&readable));
    EXPECT_TRUE(readable);
    // Must hold before the loop, whose lines.at() throws for a file the scan left out.
    ASSERT_EQ(lines.size(), files_.size());
    for (const auto& f : files_) {
        SCOPED_TRACE(f.name);
        const ScanLine& l = lines.at(song(f.name));
        if (!f.skip.empty()) {
            EXPECT_EQ(l.song, nullptr);
            EXPECT_NE(l.why.find(f.skip), std::string::npos) << l.why;
            EXPECT_EQ(scan_line_text(l).rfind("skipped: " + song(f.name).string() + ": ", 0), 0u);
            continue;
        }
        ASSERT_NE(l.song, nullptr) << l.why;
        EXPECT_NEAR(l.song->seconds, f.seconds, 0.1);
        EXPECT_GT(l.song->bpm, 60);
        EXPECT_GT(l.song->chart(charting::Difficulty::normal).size(), 20u);
        EXPECT_EQ(l.song->composer, f.artist);
        EXPECT_EQ(l.song->picture.extension() == ".cover", f.cover);
        EXPECT_TRUE(fs::is_regular_file(l.song->picture));
        EXPECT_EQ(scan_line_text(l).rfind("song: " + song(f.name).string() + ": ", 0), 0u);
    }
    // A title the catalogue holds is the records' key of another song: the file's name joins it.
    EXPECT_EQ(lib.find_by_title("Flac Title"), nullptr);
    ASSERT_NE(lib.find_by_title("Flac Title · flac 96k 24.flac"), nullptr);
    EXPECT_NE(lib.find_by_title("夜の歌"), nullptr);
    // A play screen taken elsewhere is never given to an own song.
    const OwnSong* opus = lib.find_by_title("夜の歌");
    EXPECT_FALSE(config().taken_screens.contains(opus->play_screen));
    EXPECT_TRUE(opus->play_screen.starts_with(screen_id::own_play_folder));
}

TEST_F(LibraryTest, RescanReadsOnlyKeptAnalysesAndRedoesWhatChangedOrBroke) {
    {
        // This scan fills data/library whether or not another test ran before, and its Library is
        // gone before the second one starts.
        Library lib;
        lib.configure(config());
        lib.scan_and_wait();
    }
    const fs::path kept = root_ / "data/library" / (key_of(song("vorbis 44k.ogg")) + ".json");
    const fs::path broken = root_ / "data/library" / (key_of(song("opus.opus")) + ".json");
    const auto kept_time = fs::last_write_time(kept);
    // The temporary stream closes at the end of this statement, so the cut text is on disk before
    // the next scan.
    std::ofstream(broken) << "{\"version\": 1, \"title\": ";  // a kept file cut short

    Library lib;
    lib.configure(config());
    const auto lines = by_path(lib.scan_and_wait());
    EXPECT_EQ(fs::last_write_time(kept), kept_time);  // read, not written again
    ASSERT_NE(lines.at(song("opus.opus")).song, nullptr);
    std::ifstream again(broken);
    // The second scan must have replaced the cut file with one that parses, besides returning the
    // song.
    EXPECT_TRUE(parse_kept(std::string(std::istreambuf_iterator<char>(again), {})).song);
    // Skipped files keep their verdict too; their reasons come back as they were.
    EXPECT_NE(lines.at(song("silent.wav")).why.find("silent"), std::string::npos);
}

TEST_F(LibraryTest, StreamsAtTheMixersRateAndRefusesAFileChangedSinceItsScan) {
    Library lib;
    lib.configure(config());
    lib.scan_and_wait();
    const OwnSong* s = lib.find_by_title("wav 22k float");
    ASSERT_NE(s, nullptr);
    std::string error;
    auto stream = lf::SndfileStream::open(s->music, s->stream_known(false), &error);
    ASSERT_NE(stream, nullptr) << error;
    auto dec = stream->open_source(&error);
    ASSERT_NE(dec, nullptr) << error;
    std::vector<float> out;
    while (dec->decode_some(out)) {
    }
    // Samples are interleaved in pairs, so size / 2 counts frames. The 21 s must hold at the
    // output rate, give or take 64 frames.
    EXPECT_NEAR(static_cast<double>(out.size() / 2), 21.0 * lf::kSampleRate, 64);
    // The preview: its stretch only, fading to silence at its end.
    auto preview = lf::SndfileStream::deferred(s->music, s->stream_known(true));
    auto pdec = preview->open_source(&error);
    ASSERT_NE(pdec, nullptr);
    std::vector<float> p;
    while (pdec->decode_some(p)) {
    }
    EXPECT_EQ(static_cast<long long>(p.size() / 2), preview->length_frames());
    EXPECT_NEAR(p.back(), 0.f, 1e-4f);

    // Rewritten after its scan (the same length, other bytes): never played against this chart.
    const fs::path copy = root_ / "data/changed.wav";
    fs::copy_file(s->music, copy, fs::copy_options::overwrite_existing);
    OwnSong moved = *s;
    moved.music = copy;
    // The copy is a file of its own, so it needs its own stamp; the assertion below makes sure
    // that the later refusal comes from the edit and not from the copying.
    lf::stamp_of(copy, moved.stamp);
    ASSERT_TRUE(Library::unchanged(moved));
    const auto time = fs::last_write_time(copy);
    { std::ofstream(copy, std::ios::in | std::ios::out | std::ios::binary).seekp(100) << "xx"; }
    // Moves the write time a full second on, so the change shows even where the file system keeps
    // coarse times. moved still holds the stamp from before the edit.
    fs::last_write_time(copy, time + std::chrono::seconds(1));
    EXPECT_FALSE(Library::unchanged(moved));
    auto refused = lf::SndfileStream::open(copy, moved.stream_known(false), &error);
    EXPECT_EQ(refused, nullptr);
    EXPECT_NE(error.find("changed"), std::string::npos);
    fs::remove(copy);
    EXPECT_EQ(lf::SndfileStream::open(copy, moved.stream_known(false), &error), nullptr);
    EXPECT_NE(error.find("gone"), std::string::npos);
}

TEST(LibraryConfigTest, FoldersFromConfigIni) {
    const fs::path dir =
        fs::temp_directory_path() / ("lanefall_libcfg_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "config.ini")
        << "[audio]\nmaster=0.5\n[library]\nfolders = /a b/c;~/Music;;\n";
    // Fixes what ~ expands to. Of the four pieces between semicolons in the list, the two empty
    // ones are dropped, while the space inside "/a b/c" stays.
    setenv("HOME", "/home/x", 1);
    const auto folders = library_folders_from_config(dir / "config.ini");
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], "/a b/c");
    EXPECT_EQ(folders[1], "/home/x/Music");
    EXPECT_TRUE(library_folders_from_config(dir / "missing.ini").empty());
    fs::remove_all(dir);
}

TEST(LibraryConfigTest, NoReadableFolderIsSaid) {
    Library lib;
    LibraryConfig c;
    c.data_dir = "/nonexistent/lanefall";
    c.keep = false;
    lib.configure(c);
    bool readable = true;
    EXPECT_TRUE(lib.scan_and_wait(&readable).empty());
    EXPECT_FALSE(readable);
}

}  // namespace
}  // namespace lanefall

namespace lanefall {
namespace {

// libsndfile reads our own Oggs sample for sample as vorbisfile does, at the same length.
TEST(SndfileDecoder, DecodesOurOggAsVorbisfileDoes) {
    const auto file = std::filesystem::path(LANEFALL_TEST_CONTENT_DIR) / "music/01_neon_rain.ogg";
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(lf::read_file_bytes(file, bytes, nullptr));
    auto a = lf::SndfileDecoder::open(file, lf::kSampleRate);
    auto b = lf::VorbisDecoder::open(bytes, lf::kSampleRate);
    ASSERT_TRUE(a && b);
    std::vector<float> x, y;
    while (a->decode_some(x)) {
    }
    while (b->decode_some(y)) {
    }
    // Has to stop the test on a mismatch: the loop below indexes y by the length of x.
    ASSERT_EQ(x.size(), y.size());
    float worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) worst = std::max(worst, std::abs(x[i] - y[i]));
    EXPECT_LT(worst, 1e-6f);
}

}  // namespace
}  // namespace lanefall
