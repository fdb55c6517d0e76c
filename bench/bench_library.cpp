// The player's library: a first analysis against a minute of music, decoding one of our Oggs with
// libsndfile beside vorbisfile (our content's own decoder), a rescan of 100 unchanged files, and
// opening the stage of 200 own songs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/audio/audio_stream.hpp"
#include "engine/audio/sndfile_stream.hpp"
#include "engine/audio/vorbis_decoder.hpp"
#include "engine/platform/screenshot_writer.hpp"
#include "game/app/game.hpp"
#include "game/library/library.hpp"
#include "game/library/song_picture.hpp"
#include "game/transition/screen_ids.hpp"

namespace {

using namespace lanefall;
namespace fs = std::filesystem;

const fs::path kSong = fs::path(LANEFALL_BUILD_CONTENT_DIR) / "music/05_starlight_runner.ogg";

// CPU seconds per minute of music for the whole first analysis (decode, loudness, onsets, tempo,
// the picture is not painted here).
void BM_FirstAnalysis(benchmark::State& state) {
    double cpu = 0, music = 0;
    for (auto _ : state) {
        const std::clock_t c0 = std::clock();
        std::string why;
        auto a = analyse_sound(kSong, nullptr, &why);
        auto charts = charting::write_charts(a->onsets, a->playing);
        benchmark::DoNotOptimize(charts);
        cpu += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
        music += a->seconds;
    }
    state.counters["cpu_s_per_music_min"] = cpu / (music / 60);
}
BENCHMARK(BM_FirstAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PaintPicture(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(paint_song_picture({0.2f, 0.3f, 0.1f, 0.1f, 0.1f, 0.2f}, 128, 1));
}
BENCHMARK(BM_PaintPicture)->Unit(benchmark::kMillisecond);

// The same Ogg to 48 kHz stereo floats, the whole song: libsndfile (what own songs use) and
// vorbisfile from memory (what our content uses).
void BM_DecodeSndfile(benchmark::State& state) {
    for (auto _ : state) {
        auto d = lf::SndfileDecoder::open(kSong, lf::kSampleRate);
        std::vector<float> out;
        while (d->decode_some(out)) {
            if (out.size() > (1u << 20)) out.clear();
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DecodeSndfile)->Unit(benchmark::kMillisecond);

void BM_DecodeVorbisfile(benchmark::State& state) {
    std::vector<std::uint8_t> bytes;
    lf::read_file_bytes(kSong, bytes, nullptr);
    for (auto _ : state) {
        auto d = lf::VorbisDecoder::open(bytes, lf::kSampleRate, nullptr, false);
        std::vector<float> out;
        while (d->decode_some(out)) {
            if (out.size() > (1u << 20)) out.clear();
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_DecodeVorbisfile)->Unit(benchmark::kMillisecond);

// A data folder whose songs/ holds `n` small files, each with a kept analysis that matches it.
fs::path library_of(int n) {
    const fs::path data =
        fs::temp_directory_path() / ("lanefall-bench-library-" + std::to_string(n));
    if (fs::exists(data / "ready")) return data;
    fs::remove_all(data);
    fs::create_directories(data / "songs");
    fs::create_directories(data / "library");
    std::string error;
    const fs::path picture = data / "library/picture.png";
    lf::write_png(paint_song_picture({0.2f, 0.3f, 0.1f, 0.1f, 0.1f, 0.2f}, 128, 1), picture, error);
    for (int i = 0; i < n; ++i) {
        const fs::path file = data / "songs" / ("歌 " + std::to_string(i) + ".ogg");
        std::ofstream(file) << "stands for a song " << i;
        OwnSong s;
        s.music = file;
        s.title = "Song " + std::to_string(i);
        s.play_screen = free_play_screen(key_of(file), {});
        for (auto& c : s.charts)
            for (double t = 1; t < 120; t += 0.5)
                (static_cast<int>(t * 2) % 2 ? c.left : c.right).push_back(t);
        s.seconds = 120;
        s.mixer_frames = 120 * 48000;
        s.preview_length = 24;
        s.picture = picture;
        lf::stamp_of(file, s.stamp);
        s.hash = hash_file(file).value_or(0);
        std::ofstream(data / "library" / (key_of(file) + ".json")) << kept_json(s);
    }
    std::ofstream(data / "ready").flush();
    return data;
}

void BM_RescanUnchanged100(benchmark::State& state) {
    const fs::path data = library_of(100);
    for (auto _ : state) {
        Library lib;
        LibraryConfig c;
        c.data_dir = data;
        lib.configure(c);
        const auto lines = lib.scan_and_wait();
        if (lib.songs().size() != 100) state.SkipWithError("the kept analyses were not taken");
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_RescanUnchanged100)->Unit(benchmark::kMillisecond);

void BM_OpenOwnStage200(benchmark::State& state) {
    Options o;
    o.data_dir = library_of(200);
    o.assets_root = LANEFALL_BUILD_CONTENT_DIR;
    o.mute = true;
    o.wall_clock = true;  // as a player runs it: nothing waits for the workers
    Game game(o);
    game.tree().service<Library>().scan_and_wait();
    for (auto _ : state) {
        game.tree().change_screen_now(screen_id::stage_mine);
        game.tree().step(1.0 / 60);
        state.PauseTiming();
        game.tree().change_screen_now(screen_id::albums);
        game.tree().step(1.0 / 60);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOwnStage200)->Unit(benchmark::kMillisecond);

// The stage of 2,000 own songs from its opening until every card is in: the slowest frame.
void BM_OwnStage2000Frames(benchmark::State& state) {
    Options o;
    o.data_dir = library_of(2000);
    o.assets_root = LANEFALL_BUILD_CONTENT_DIR;
    o.mute = true;
    o.wall_clock = true;  // as a player runs it: nothing waits for the workers
    Game game(o);
    game.tree().service<Library>().scan_and_wait();
    double slowest = 0;
    int frames = 0;
    for (auto _ : state) {
        game.tree().change_screen_now(screen_id::stage_mine);
        for (int i = 0; i < 80; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            game.tree().step(1.0 / 60);
            slowest = std::max(slowest, std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - t0)
                                            .count());
            ++frames;
        }
    }
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["frames"] = frames;
}
BENCHMARK(BM_OwnStage2000Frames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
