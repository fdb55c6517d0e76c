// Finding the CJK sans through fontconfig, by the characters it must hold.
#pragma once

#include <optional>
#include <string>

namespace lf {

struct FontFile {
    std::string path;
    int index = 0;  // face inside a collection (.ttc)
    std::string family;
};

// A scalable sans-serif face holding Chinese characters with full-width and curved punctuation
// (中 文 ， “ and the rest of the set); nothing when no installed font has them all.
std::optional<FontFile> find_cjk_font();

}  // namespace lf
