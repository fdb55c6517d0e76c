// A corpus of the player's kind of files, made from one of our rendered songs: every format the
// library reads at several rates and widths, tagged and untagged, with and without covers, and
// broken files of every kind it must skip.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lanefall::test {

struct CorpusFile {
    std::string name;  // below the corpus folder
    std::string skip;  // empty: a song; else a word of the reason it is skipped
    double seconds = 0;
    std::string title, artist;  // what the card shows
    bool cover = false;
};

// Writes the corpus into `dir` (made fresh) from `song` (an Ogg of ours); what each file is.
std::vector<CorpusFile> make_corpus(const std::filesystem::path& song,
                                    const std::filesystem::path& dir);

}  // namespace lanefall::test
