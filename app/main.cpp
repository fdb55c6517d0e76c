// Lanefall: flags, window, loop.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "game/app/version.hpp"

int main(int argc, char** argv) {
    CLI::App app{"Lanefall, a two-lane rhythm game"};
    app.set_version_flag("--version", std::string("lanefall ") + lanefall::version());
    CLI11_PARSE(app, argc, argv);
    return 0;
}
