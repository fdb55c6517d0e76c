// Catalogue loader: reads and validates the albums and song entries from JSON.
#include "game/catalogue/catalogue.hpp"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace lanefall {

namespace {

using nlohmann::json;

// Never returns, so the readers below use a value straight after its check, with no else branch.
[[noreturn]] void fail(const std::string& source, const std::string& what) {
    throw CatalogueError(source + ": " + what);
}

// An empty text passes here; callers that cannot do with one refuse it themselves.
std::string text_field(const json& obj, const char* key, const std::string& source,
                       const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        fail(source, where + ": \"" + key + "\" must be a text");
    return it->get<std::string>();
}

// A content file name must stay inside the content folder: relative, no "..", no empty parts.
std::string file_field(const json& obj, const char* key, const std::string& source,
                       const std::string& where) {
    std::string name = text_field(obj, key, source, where);
    std::filesystem::path p(name);
    // The backslash is refused by hand: where it is no separator, "..\x" would count as a single
    // part and slip past the loop below.
    bool ok = !name.empty() && !p.is_absolute() && name.find('\\') == std::string::npos &&
              name.front() != '/';
    // A name with a slash at its end, such as "music/", yields an empty last part and is refused
    // with the dots.
    for (const auto& part : p) {
        if (part == ".." || part == "." || part.empty()) ok = false;
    }
    if (!ok)
        fail(source,
             where + ": \"" + key + "\" is not a file name inside the content folder: " + name);
    return name;
}

// Reads a list of times in seconds, each finite and not below 0. An empty list is accepted.
std::vector<double> chart_field(const json& obj, const char* key, const std::string& source,
                                const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array())
        fail(source, where + ": \"" + key + "\" must be a list of seconds");
    std::vector<double> out;
    out.reserve(it->size());
    for (const auto& v : *it) {
        if (!v.is_number())
            fail(source, where + ": \"" + key + "\" holds a value that is not a number");
        double t = v.get<double>();
        if (!std::isfinite(t) || t < 0)
            fail(source, where + ": \"" + key + "\" holds a negative or infinite time");
        // Equal neighbours pass; only a step back is a fault. The entry number counts from 0,
        // unlike the album and song numbers: 1.0, 1.0, 0.5 reports entry 2 (0.5 after 1).
        if (!out.empty() && t < out.back()) {
            std::ostringstream os;
            os << where << ": \"" << key << "\" is not in non-decreasing order at entry "
               << out.size() << " (" << t << " after " << out.back() << ")";
            fail(source, os.str());
        }
        out.push_back(t);
    }
    return out;
}

}  // namespace

// Stops at the first fault by throwing, so a caller never receives a half-read catalogue. Albums
// are read before songs, whatever their order in the file, because each song is checked against
// the full set of stages.
Catalogue parse_catalogue(std::string_view json_text, const std::string& source,
                          std::span<const std::string_view> reserved_screen_ids) {
    json doc;
    try {
        doc = json::parse(json_text.begin(), json_text.end());
    } catch (const json::exception& e) {
        // Syntax errors, and numbers no double holds (1e999) anywhere in the file.
        fail(source, std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) fail(source, "the top level must be an object");
    auto albums = doc.find("albums");
    auto songs = doc.find("songs");
    if (albums == doc.end() || !albums->is_array()) fail(source, "\"albums\" must be a list");
    if (songs == doc.end() || !songs->is_array()) fail(source, "\"songs\" must be a list");

    Catalogue cat;
    std::set<std::string> stages;
    for (std::size_t i = 0; i < albums->size(); ++i) {
        const json& a = (*albums)[i];
        std::string where = "album " + std::to_string(i + 1);
        if (!a.is_object()) fail(source, where + " must be an object");
        // Braces evaluate their values from left to right, so when several fields are wrong the
        // message names the first in this order.
        AlbumEntry album{
            text_field(a, "stage", source, where), text_field(a, "title", source, where),
            file_field(a, "picture", source, where), file_field(a, "preview", source, where)};
        if (!stages.insert(album.stage).second)
            fail(source, where + ": stage listed twice: " + album.stage);
        if (album.stage.empty()) fail(source, where + ": empty \"stage\"");
        for (std::string_view id : reserved_screen_ids)
            if (album.stage == id)
                fail(source,
                     where + ": \"stage\" " + album.stage + " is one of the game's own screens");
        cat.albums.push_back(std::move(album));
    }

    // Lookups by title and by play screen return the first match, so a repeated one would leave
    // the later song out of reach. These sets let such a catalogue be refused instead.
    std::set<std::string> titles, screens;
    for (std::size_t i = 0; i < songs->size(); ++i) {
        const json& s = (*songs)[i];
        std::string where = "song " + std::to_string(i + 1);
        if (!s.is_object()) fail(source, where + " must be an object");
        SongEntry e;
        e.music_name = text_field(s, "title", source, where);
        where += " (" + e.music_name + ")";
        e.composer = text_field(s, "composer", source, where);
        e.album_stage = text_field(s, "album_stage", source, where);
        e.play_screen = text_field(s, "play_screen", source, where);
        // A song's play screen is a screen of its own: it can neither be nothing nor take the
        // place of one of the game's fixed screens.
        if (e.play_screen.empty()) fail(source, where + ": empty \"play_screen\"");
        for (std::string_view id : reserved_screen_ids)
            if (e.play_screen == id)
                fail(source, where + ": \"play_screen\" " + e.play_screen +
                                 " is one of the game's own screens");
        // Stages and play screens are registered in the same screen table, so an id shared by the
        // two would clash there.
        if (stages.count(e.play_screen))
            fail(source, where + ": \"play_screen\" " + e.play_screen + " is an album's stage");
        // The match is exact: "Fade" is refused like any unknown word, rather than falling back to
        // a default.
        std::string opening = text_field(s, "opening", source, where);
        if (opening == "fade")
            e.opening = Opening::fade;
        else if (opening == "direct")
            e.opening = Opening::direct;
        else
            fail(source,
                 where + ": \"opening\" must be \"fade\" or \"direct\", not \"" + opening + "\"");
        e.a_value = chart_field(s, "a_value", source, where);
        e.b_value = chart_field(s, "b_value", source, where);
        e.music = file_field(s, "music", source, where);
        e.preview = file_field(s, "preview", source, where);
        e.picture = file_field(s, "picture", source, where);
        if (e.music_name.empty()) fail(source, where + ": empty title");
        if (!stages.count(e.album_stage))
            fail(source, where + ": unknown album stage " + e.album_stage);
        if (!titles.insert(e.music_name).second) fail(source, where + ": title used twice");
        if (!screens.insert(e.play_screen).second)
            fail(source, where + ": play screen used twice: " + e.play_screen);
        cat.songs.push_back(std::move(e));
    }
    return cat;
}

// Every failure, whether in opening, reading or parsing, reaches the caller as a CatalogueError
// that begins with the file's path.
Catalogue load_catalogue(const std::filesystem::path& file,
                         std::span<const std::string_view> reserved_screen_ids) {
    // With an error code these queries do not throw. A missing file passes the check below and is
    // reported by the failed open instead.
    std::error_code ec;
    // Opening a FIFO or a device would block or read without end.
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
        throw CatalogueError(file.string() + ": the song catalogue is not a regular file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw CatalogueError(file.string() + ": cannot open the song catalogue");
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in.bad()) throw CatalogueError(file.string() + ": cannot read the song catalogue");
    // An empty file gets this far as an empty text, which the parser refuses as not valid JSON.
    return parse_catalogue(buf.str(), file.string(), reserved_screen_ids);
}

// The pointer leads into this catalogue's own list: it holds only while the catalogue lives and
// its songs are neither added to nor removed. Null when no song has the id.
const SongEntry* Catalogue::find_by_play_screen(std::string_view id) const {
    for (const auto& s : songs)
        if (s.play_screen == id) return &s;
    return nullptr;
}

const SongEntry* Catalogue::find_by_title(std::string_view title) const {
    for (const auto& s : songs)
        if (s.music_name == title) return &s;
    return nullptr;
}

const AlbumEntry* Catalogue::find_album(std::string_view stage) const {
    for (const auto& a : albums)
        if (a.stage == stage) return &a;
    return nullptr;
}

// Keeps the order of the catalogue file. An unknown stage gives an empty list, the same as an
// album without songs.
std::vector<const SongEntry*> Catalogue::songs_of(std::string_view stage) const {
    std::vector<const SongEntry*> out;
    for (const auto& s : songs)
        if (s.album_stage == stage) out.push_back(&s);
    return out;
}

namespace content {
// The number goes in without padding: 3 gives "pictures/backgrounds/start_3.png", relative to the
// content folder.
std::string start_background(std::size_t index) {
    return "pictures/backgrounds/start_" + std::to_string(index) + ".png";
}
// Takes the bare name, since the folder and the ".png" ending are added here.
std::string ui_picture(std::string_view name) {
    return "pictures/ui/" + std::string(name) + ".png";
}
}  // namespace content

}  // namespace lanefall
