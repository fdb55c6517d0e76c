// Reading INI text (config.ini): sections, keys and values, lines of any length.
#include "game/records/ini_text.hpp"

namespace lanefall {

namespace {

// Walks the text once, line by line, and hands each entry to the callback as views into the
// caller's text. The current section and the line number carry over from one line to the next. A
// malformed line is skipped without ending the walk.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

void read_ini(std::string_view text, const std::function<void(const IniEntry&)>& each) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::string_view section;
    int number = 0;
    // Text ending in a newline gives one last blank line at `at == size`, skipped below; the final
    // pass leaves `at` at size + 1, which ends the loop.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t nl = text.find('\n', at);
        const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        const std::string_view line = trimmed(text.substr(at, end - at));
        at = end + 1;
        ++number;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            if (const std::size_t close = line.find(']'); close != std::string_view::npos)
                section = trimmed(line.substr(1, close - 1));
            continue;
        }
        const std::size_t sep = line.find_first_of("=:");
        if (sep == std::string_view::npos) continue;
        std::string_view value = line.substr(sep + 1);
        // Starts at 1 because the test looks back one character: "k=;x" keeps ";x", while "k= ;x"
        // gives an empty value.
        for (std::size_t i = 1; i < value.size(); ++i)
            if (value[i] == ';' && blank(value[i - 1])) {
                value = value.substr(0, i);
                break;
            }
        const std::string_view key = trimmed(line.substr(0, sep));
        if (!key.empty()) each({section, key, trimmed(value), number});
    }
}

}  // namespace lanefall
