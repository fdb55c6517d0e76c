// lanefall_pictures: renders start backgrounds, album and song pictures and interface sprites as
// PNG.
#include <fstream>
#include <iostream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "scenes.hpp"

using namespace lanefall::pictures;

// Turns one subcommand into PNG output. CLI11 checks number ranges, allowed words and the input
// file first, and a bad command line returns its exit code before anything is drawn. The
// subcommands share the same variables, which works because exactly one of them must be given; the
// chain of tests then finds the one that was parsed. A std::exception thrown while loading,
// drawing or saving ends as a message on stderr and exit code 1.
int main(int argc, char** argv) {
    CLI::App app{"Lanefall picture generator"};
    app.require_subcommand(1);
    int index = 0;
    std::string out, comp, which, dir;
    auto* bg = app.add_subcommand("background", "one start-screen background");
    bg->add_option("index", index, "0..8")->required()->check(CLI::Range(0, 8));
    bg->add_option("out", out)->required();
    auto* album = app.add_subcommand("album", "an album picture");
    album->add_option("which", which, "up or no")->required()->check(CLI::IsMember({"up", "no"}));
    album->add_option("out", out)->required();
    auto* song = app.add_subcommand("song", "a song picture from its composition's art");
    song->add_option("composition", comp)->required()->check(CLI::ExistingFile);
    song->add_option("out", out)->required();
    auto* ui = app.add_subcommand("ui", "the interface sprites");
    ui->add_option("dir", dir)->required();
    int size = 0;
    auto* icon = app.add_subcommand("icon", "the application icon at one size");
    icon->add_option("size", size, "pixels")->required()->check(CLI::Range(16, 1024));
    icon->add_option("out", out)->required();
    CLI11_PARSE(app, argc, argv);
    try {
        if (*bg)
            start_background(index).save_png(out);
        else if (*album)
            album_picture(which).save_png(out);
        else if (*song) {
            // Malformed JSON makes parse throw, which lands in the catch below.
            std::ifstream in(comp);
            nlohmann::json j = nlohmann::json::parse(in);
            // Tested here so that the message names the composition file, which the exception from
            // at() would not do.
            if (!j.contains("art")) throw std::runtime_error(comp + ": no \"art\" for the picture");
            song_picture(j.at("art")).save_png(out);
        } else if (*ui)
            write_ui_sprites(dir);
        else if (*icon)
            app_icon(size).save_png(out);
    } catch (const std::exception& e) {
        std::cerr << "lanefall_pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
