// The start-up check of the content folder: every file the game will need, present and usable.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/paths.hpp"
#include "game/catalogue/catalogue.hpp"

namespace lanefall {

// Every fault the check found, one line each ("<file>: <what is wrong>").
class ContentFaults : public std::runtime_error {
  public:
    explicit ContentFaults(std::vector<std::string> faults);
    const std::vector<std::string>& faults() const { return faults_; }

  private:
    std::vector<std::string> faults_;
};

// The files the game reads during a run, relative to the content folder: the catalogue's and the
// game's own. The interface sounds are left out: the game has built-in clicks for them.
std::vector<std::string> required_content_files(const Catalogue& catalogue);

// Checks each file once, up front, so that nothing fails later in the middle of a screen: a
// regular file (never a FIFO or a device, which would block or read without end); an Ogg file
// whose Vorbis headers open and whose length can be known; a PNG file whose chunks are whole and
// end properly (so an empty, foreign or cut-short picture is caught). The optional interface
// sounds are checked when present. Every fault at once, one line each; empty when all is well.
// The files are checked side by side as jobs.
std::vector<std::string> content_faults(const Catalogue& catalogue, const lf::Assets& assets);
// The same, throwing ContentFaults when there is any.
void check_content(const Catalogue& catalogue, const lf::Assets& assets);

// What is wrong with one content file, or empty when it is usable.
std::string content_file_fault(const std::filesystem::path& file);

}  // namespace lanefall
