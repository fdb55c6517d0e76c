// man_page TEMPLATE OUT: writes the man page with its options section made from the same table as
// --help, so the two cannot drift apart. Run at build time; never installed.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "app/command_line.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: man_page TEMPLATE OUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "man_page: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream page;
    std::string line;
    bool placed = false;
    while (std::getline(in, line)) {
        if (line == "@OPTIONS@") {
            page << lanefall::options_as_roff();
            placed = true;
        } else {
            page << line << "\n";
        }
    }
    if (!placed) {
        std::cerr << "man_page: no @OPTIONS@ line in " << argv[1] << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::trunc);
    out << page.str();
    if (!out.flush()) {
        std::cerr << "man_page: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
