// lanefall_synth: renders songs, previews, screen music and sounds; writes the charts into the
// catalogue.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <CLI/CLI.hpp>

#include "chart.hpp"
#include "check.hpp"
#include "ogg.hpp"
#include "render.hpp"
#include "sfx.hpp"

using namespace lanefall::synth;

// Runs one subcommand per process. CLI11 fills local variables from the command line, then the one
// matching branch does the work: rendering to Ogg files, rendering the sound set, measuring
// content or building the catalogue text. Song and piece go from composition file to score to
// audio to a limited encode, and song cuts its preview from the audio already rendered. Exceptions
// from the work end up in one handler, which prints the message and returns 1; a content check
// with faults or a catalogue that differs also returns 1.
int main(int argc, char** argv) {
    CLI::App app{"Lanefall content synthesizer and chart writer"};
    // Exactly one subcommand must be given, which is why song and piece can share comp.
    app.require_subcommand(1);

    std::string comp, music_out, preview_out;
    auto* song = app.add_subcommand("song", "render a song's recording and its card preview");
    song->add_option("composition", comp, "composition file")->required()->check(CLI::ExistingFile);
    song->add_option("--music", music_out, "recording to write")->required();
    song->add_option("--preview", preview_out, "card preview to write");

    std::string piece_out;
    double piece_fade = 0;
    auto* piece = app.add_subcommand("piece", "render a whole piece (screen music, album preview)");
    piece->add_option("composition", comp, "composition file")
        ->required()
        ->check(CLI::ExistingFile);
    piece->add_option("--out", piece_out, "file to write")->required();
    piece->add_option("--fade", piece_fade, "fade-out length in seconds");

    std::string sounds_dir;
    auto* sounds =
        app.add_subcommand("sounds", "render the interface, hit, miss and countdown sounds");
    sounds->add_option("dir", sounds_dir, "output folder")->required();

    std::string assets;
    // With neither flag the text goes to standard output; if both are given, check wins and
    // nothing is written.
    bool check = false, write = false;
    auto* charts =
        app.add_subcommand("charts", "write the charts of every composition into the catalogue");
    charts->add_option("--assets", assets, "assets folder")
        ->required()
        ->check(CLI::ExistingDirectory);
    charts->add_flag("--check", check,
                     "fail if the committed catalogue differs from the compositions");
    charts->add_flag("--write", write, "rewrite assets/catalogue.json");

    CheckOptions copt;
    auto* checks = app.add_subcommand(
        "check", "measure the catalogue's charts and the rendered recordings against the rules");
    checks->add_option("--assets", copt.assets, "assets folder")
        ->required()
        ->check(CLI::ExistingDirectory);
    checks->add_option("--content", copt.content, "rendered content folder (charts only without)")
        ->check(CLI::ExistingDirectory);
    checks->add_option("--catalogue", copt.catalogue, "catalogue to measure (default: the assets')")
        ->check(CLI::ExistingFile);
    checks->add_option("--song", copt.songs, "only these songs (ids such as 13_sunset_tape)");
    checks->add_flag("--fresh", copt.fresh,
                     "write the charts again from the compositions instead of reading them");

    // The macro returns from main itself on a bad command line or a help request, so the code
    // below can rely on parsed options.
    CLI11_PARSE(app, argc, argv);

    try {
        const bool timing = std::getenv("LANEFALL_SYNTH_TIMING") != nullptr;
        auto t0 = std::chrono::steady_clock::now();
        // Moves t0 forward after printing, so a figure covers the time since the last lap.
        auto lap = [&](const char* what) {
            if (!timing) return;
            auto t1 = std::chrono::steady_clock::now();
            std::fprintf(stderr, "%s: %.3f s\n", what,
                         std::chrono::duration<double>(t1 - t0).count());
            t0 = t1;
        };
        if (*song) {
            Score sc = load_score(comp);
            Audio a = render_score(sc);
            lap("render");
            std::thread prev;
            std::exception_ptr prev_err;
            if (!preview_out.empty()) {
                // Runs beside the main encode; both threads only read the rendered audio. An
                // exception is carried over in prev_err, since one that left the thread would end
                // the program.
                prev = std::thread([&] {
                    try {
                        write_ogg_limited(preview_out, cut_preview(a, sc), kPreviewLufs,
                                          kMaxPeakDb);
                    } catch (...) {
                        prev_err = std::current_exception();
                    }
                });
            }
            write_ogg_limited(music_out, a, kSongLufs, kMaxPeakDb);
            lap("encode");
            // prev_err may be read only after the join.
            if (prev.joinable()) prev.join();
            if (prev_err) std::rethrow_exception(prev_err);
        } else if (*piece) {
            Score sc = load_score(comp);
            Audio a = render_score(sc);
            // Zero or a negative option means the score's own fade length; if that is zero too,
            // the piece keeps the song loudness and is not mastered again.
            if (piece_fade <= 0) piece_fade = sc.fade_out;
            if (piece_fade > 0) {
                fade(a, 0.0, piece_fade);
                // Mastered after the fade, because the fade lowers the measured loudness and the
                // target must hold for the faded piece.
                master(a, kPreviewLufs, kCeilingDb);
            }
            write_ogg_limited(piece_out, a, piece_fade > 0 ? kPreviewLufs : kSongLufs, kMaxPeakDb);
        } else if (*sounds) {
            render_sounds(sounds_dir);
        } else if (*checks) {
            // The count is reduced to 0 or 1: an exit status keeps just its low eight bits on
            // POSIX systems, where 256 faults would read as success.
            return check_content(copt, std::cout) == 0 ? 0 : 1;
        } else if (*charts) {
            std::string text = build_catalogue(assets, true);
            const std::string path = assets + "/catalogue.json";
            if (check) {
                // Binary mode compares the exact bytes. A file that cannot be opened reads as
                // empty text and so counts as different.
                std::ifstream in(path, std::ios::binary);
                std::stringstream cur;
                cur << in.rdbuf();
                if (cur.str() != text) {
                    std::cerr << path
                              << " is not what the compositions give: run lanefall_synth charts "
                                 "--write\n";
                    return 1;
                }
            } else if (write) {
                std::ofstream out(path, std::ios::binary);
                out << text;
                if (!out) throw std::runtime_error(path + ": write failed");
            } else {
                std::cout << text;
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "lanefall_synth: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
