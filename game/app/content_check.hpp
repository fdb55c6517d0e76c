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

// What a content file is used as, whatever its name says.
enum class ContentRole { Sound, Picture };

struct ContentFile {
    std::string relative;  // to the content folder
    ContentRole role;
};

// The files the game reads during a run, each with its use: the catalogue's and the game's own.
// The interface sounds are left out: the game has built-in clicks for them.
std::vector<ContentFile> required_content_files(const Catalogue& catalogue);

// Checks each file once, up front, as what it is used for, so that nothing fails later in the
// middle of a screen: a regular file (never a FIFO or a device, which would block or read without
// end); a sound (music, previews, effects) an Ogg file whose Vorbis headers open and whose length
// can be known; a picture a PNG file whose chunks are whole and end properly (so an empty,
// foreign or cut-short picture is caught), whatever the file names end with. The optional interface
// sounds are checked when present. The files are checked side by side as jobs.
// Every fault at once, one line each; empty when all is well.
std::vector<std::string> content_faults(const Catalogue& catalogue, const lf::Assets& assets);
// The same, throwing ContentFaults when there is any.
void check_content(const Catalogue& catalogue, const lf::Assets& assets);

// What is wrong with one content file as what it is used for (an Ogg Vorbis sound, a PNG
// picture), or empty when it is usable.
std::string content_file_fault(const std::filesystem::path& file, ContentRole role);

}  // namespace lanefall
