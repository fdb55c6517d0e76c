// The thanks screen's content: who made the game and everything it is built with, read from the
// credits data file compiled into the game.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lanefall {

// Either a name with its licence and copyright (a library, a font), or a line of text with an
// optional note under it.
struct CreditLine {
    std::string name;
    std::string licence;
    std::string copyright;
    std::string text;
    std::string note;
};

struct CreditSection {
    std::string latin;    // the small heading above, in capitals
    std::string heading;  // the heading itself
    std::vector<CreditLine> lines;
};

struct Credits {
    std::string title;
    std::string latin;
    std::vector<CreditSection> sections;
    std::string closing;
};

class CreditsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The game's own credits.
const Credits& game_credits();
// Credits from their JSON text; CreditsError says what is wrong.
Credits parse_credits(std::string_view json);

}  // namespace lanefall
