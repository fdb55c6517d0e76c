// The content check: every song's chart and recording against the rules, with a table of figures.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace lanefall::synth {

struct CheckOptions {
    std::filesystem::path assets, content;  // content empty: charts only
    std::string catalogue;                  // default: assets/catalogue.json
    std::vector<std::string> songs;         // empty: all; otherwise only these ids
    bool fresh = false;  // charts written again from the compositions, not read from the catalogue
};

// Prints one row per song and every fault; returns the number of faults.
int check_content(const CheckOptions& opt, std::ostream& out);

}  // namespace lanefall::synth
