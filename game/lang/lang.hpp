// The texts on screen in the player's language. The Chinese texts in the code are the source
// texts; the English ones come from the gettext catalogue po/en.po, built into
// <locale>/en/LC_MESSAGES/lanefall.mo. A text without an entry shows as written.
//
// Adding a text: write it in Chinese inside tr("...") (or N_("...") in a table, translated where
// it is shown), give it its English msgstr in po/en.po, and the build and the tests do the rest.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

// Marks a text for the catalogue where it cannot be translated yet (a table of texts).
#define N_(text) text

namespace lanefall {

// Where the catalogues are: <dir>/<language>/LC_MESSAGES/lanefall.mo.
void set_locale_dir(const std::filesystem::path& dir);
// "zh" (the source texts) or "en". A language whose catalogue cannot be read says so once and
// shows the source texts.
void set_language(std::string_view code);
const std::string& language();
bool english();

// `zh` in the player's language.
const char* tr(const char* zh);
// The same with each "{}" replaced by the next argument, in order.
std::string trf(const char* zh, std::initializer_list<std::string_view> args);

// The entries of the language's catalogue (0 for Chinese), and whether `zh` is one of them.
std::size_t catalogue_size();
bool catalogue_has(std::string_view zh);

}  // namespace lanefall
