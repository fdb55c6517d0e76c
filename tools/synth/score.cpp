// Expands a composition (tempo, key, tracks, patterns, sections) into notes, drum hits and chart
// candidates.
#include "score.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace lanefall::synth {

namespace {

using nlohmann::json;

// Throws instead of returning, and the attribute lets value-returning helpers such as drum_of and
// role_of end in this call. load_score catches the exception and puts the file path in front of
// the message.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what);
}

// Semitone offsets of the seven degrees above the root. Each row must keep seven entries, because
// Key::degree_semis indexes it with 0 to 6 without a bounds check.
const std::map<std::string, std::vector<int>>& scales() {
    static const std::map<std::string, std::vector<int>> s = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},    {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"dorian", {0, 2, 3, 5, 7, 9, 10}},   {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"harmonic", {0, 2, 3, 5, 7, 8, 11}}, {"phrygian", {0, 1, 3, 5, 7, 8, 10}},
        {"lydian", {0, 2, 4, 6, 7, 9, 11}},
    };
    return s;
}

// Matches the key exactly, case included. Enharmonic spellings share a number (C# and Db both give
// 1), but spellings missing from the table, such as Cb or E#, are rejected.
int pitch_class(const std::string& key) {
    static const std::map<std::string, int> pcs = {
        {"C", 0},  {"C#", 1}, {"Db", 1},  {"D", 2},   {"D#", 3}, {"Eb", 3},
        {"E", 4},  {"F", 5},  {"F#", 6},  {"Gb", 6},  {"G", 7},  {"G#", 8},
        {"Ab", 8}, {"A", 9},  {"A#", 10}, {"Bb", 10}, {"B", 11}};
    auto it = pcs.find(key);
    if (it == pcs.end()) fail("unknown key " + key);
    return it->second;
}

// Inverts drum_name by trying each enum value in turn, so the pattern spelling of a voice is
// exactly the string in that table.
Drum drum_of(const std::string& n) {
    for (int i = 0; i < static_cast<int>(Drum::count); ++i)
        if (n == drum_name(static_cast<Drum>(i))) return static_cast<Drum>(i);
    fail("unknown drum voice " + n);
}

Role role_of(const std::string& r) {
    if (r == "melody") return Role::melody;
    if (r == "bass") return Role::bass;
    if (r == "chords") return Role::chords;
    if (r == "arp") return Role::arp;
    if (r == "drums") return Role::drums;
    fail("unknown track role " + r);
}

// Base chart weight of a voice. expand multiplies it by the track's chart value, the hit's
// strength and the section's chart factor, so a plain kick 'x' in a full chorus at track chart 1
// starts at 1.0 * 0.8 = 0.8.
float default_drum_weight(Drum d) {
    switch (d) {
        case Drum::kick:
            return 1.0f;
        case Drum::snare:
            return 1.0f;
        case Drum::clap:
            return 0.9f;
        case Drum::crash:
            return 1.1f;
        case Drum::tom_hi:
        case Drum::tom_mid:
        case Drum::tom_lo:
            return 0.8f;
        case Drum::rim:
            return 0.45f;
        case Drum::ohat:
            return 0.3f;
        case Drum::hat:
            return 0.15f;
        case Drum::ride:
            return 0.2f;
        default:
            return 0.05f;
    }
}

// Picks one of two lanes: low voices go to 0, backbeat and accent voices to 1. The remaining
// voices swap lanes every two sixteenths: steps 0 and 1 give 0, steps 2 and 3 give 1, steps 4 and
// 5 give 0 again.
int drum_lane(Drum d, int step) {
    switch (d) {
        case Drum::kick:
        case Drum::tom_lo:
        case Drum::tom_mid:
            return 0;
        case Drum::snare:
        case Drum::clap:
        case Drum::crash:
        case Drum::tom_hi:
        case Drum::rim:
            return 1;
        default:
            return (step / 2) % 2;
    }
}

float default_section_chart(const std::string& name) {
    // rfind with position 0 can only match at the start, which makes it a prefix test: "chorus2"
    // counts as a chorus. The match is case-sensitive.
    auto starts = [&](const char* p) { return name.rfind(p, 0) == 0; };
    if (starts("intro")) return 0.35f;
    if (starts("verse")) return 0.6f;
    if (starts("pre")) return 0.75f;
    if (starts("chorus") || starts("drop")) return 1.0f;
    if (starts("bridge") || starts("break")) return 0.45f;
    if (starts("outro")) return 0.4f;
    if (starts("end")) return 0.8f;
    return 0.6f;
}

// Loudness of a section: quiet intros and breaks, full choruses, so the song breathes.
float default_section_level(const std::string& name) {
    auto starts = [&](const char* p) { return name.rfind(p, 0) == 0; };
    if (starts("intro")) return 0.62f;
    if (starts("verse")) return 0.78f;
    if (starts("pre")) return 0.88f;
    if (starts("chorus") || starts("drop")) return 1.0f;
    if (starts("bridge") || starts("break")) return 0.55f;
    if (starts("outro")) return 0.6f;
    // Names starting with "end" have no entry here, unlike in the chart defaults, so they share
    // 0.9 with unknown names.
    return 0.9f;
}

// A pattern token stream for melodies: "[grid:]tok tok ..." where tok is a degree (#/b, 1-7, ' or
// ,),
// "-" (tie), "." (rest); "|" is ignored; a trailing "!" accents.
struct MelTok {
    // The defaults describe a rest, so parse_melody can push an untouched token for ".". A tie
    // clears rest as well, which means a token starts a note only when both flags are false.
    bool rest = true, tie = false;
    int degree = 0, acc = 0, oct = 0;
    bool accent = false;
};

// Turns the source into one token per grid slot and reports tokens per bar through grid. "16:1 -
// 5' ." sets grid to 16 and yields degree 0, a tie, degree 4 one octave up, and a rest. Bar lines
// must stand alone between spaces; attached to a note they make the token invalid.
std::vector<MelTok> parse_melody(const std::string& src, int& grid) {
    std::string s = src;
    grid = 8;
    // Only a colon within the first three characters counts as the grid prefix, which leaves room
    // for one or two digits. Without it the grid stays at eighths.
    if (auto c = s.find(':'); c != std::string::npos && c <= 2) {
        grid = std::stoi(s.substr(0, c));
        s = s.substr(c + 1);
    }
    std::vector<MelTok> out;
    std::istringstream is(s);
    std::string t;
    while (is >> t) {
        if (t == "|") continue;
        MelTok m;
        if (t == "-") {
            m.rest = false;
            m.tie = true;
            out.push_back(m);
            continue;
        }
        if (t == ".") {
            out.push_back(m);
            continue;
        }
        size_t i = 0;
        // The accidental comes before the digit. Degrees are digits, so a leading 'b' cannot be
        // mistaken for a note name.
        if (t[i] == '#') {
            m.acc = 1;
            ++i;
        } else if (t[i] == 'b') {
            m.acc = -1;
            ++i;
        }
        // The size test comes first because a lone "#" or "b" has already moved i to the end of
        // the token.
        if (i >= t.size() || t[i] < '1' || t[i] > '7') fail("bad melody token '" + t + "'");
        m.degree = t[i] - '1';
        m.rest = false;
        // Suffixes may repeat and come in any order: "5''!" is two octaves up and accented.
        for (++i; i < t.size(); ++i) {
            if (t[i] == '\'')
                ++m.oct;
            else if (t[i] == ',')
                --m.oct;
            else if (t[i] == '!')
                m.accent = true;
            else
                fail("bad melody token '" + t + "'");
        }
        out.push_back(m);
    }
    // expand takes token indexes modulo the size, so an empty list would divide by zero.
    if (out.empty()) fail("empty melody pattern");
    return out;
}

// A melody heard again is varied: on alternate bars of a repeat one small change, chosen by the
// repeat and the bar, so a chorus never comes back note for note.
std::vector<MelTok> vary_melody(std::vector<MelTok> toks, int grid, int repeat) {
    if (repeat <= 0) return toks;
    // Rounds up so that a partial last bar is varied too: 12 tokens on grid 8 make two bars, the
    // second covering tokens 8 to 11.
    const int bars = static_cast<int>((toks.size() + grid - 1) / grid);
    for (int b = 0; b < bars; ++b) {
        if ((b + repeat) % 2 == 0) continue;
        const size_t a = static_cast<size_t>(b) * grid,
                     e = std::min(toks.size(), a + static_cast<size_t>(grid));
        switch ((b + repeat) % 3) {
            case 0: {  // a held note steps to its upper neighbour halfway through
                // Needs a note followed by two ties inside the bar. "5 - - -" becomes "5 - 6 -":
                // the new note takes over the ties that follow it.
                for (size_t i = a; i + 2 < e; ++i) {
                    if (toks[i].rest || toks[i].tie || !toks[i + 1].tie || !toks[i + 2].tie)
                        continue;
                    MelTok m = toks[i];
                    m.degree += 1;
                    m.accent = false;
                    toks[i + 2] = m;
                    break;
                }
                break;
            }
            case 1: {  // the bar's last note lifts a third
                // Counts down from e - 1 to a. The test runs before the decrement takes effect, so
                // the unsigned index does not wrap into the loop body when a is 0.
                for (size_t i = e; i-- > a;) {
                    if (toks[i].rest || toks[i].tie) continue;
                    // May push the degree past 6; degree_semis carries it into the next octave.
                    toks[i].degree += 2;
                    break;
                }
                break;
            }
            default: {  // a rest after a note becomes a pick-up of the next note
                // Starts at the bar's second token so that toks[i - 1] belongs to the same bar. A
                // tie counts as part of a note here, so a rest after a held note qualifies.
                for (size_t i = a + 1; i < e; ++i) {
                    if (!toks[i].rest || toks[i - 1].rest) continue;
                    // The search for the next note may cross into later bars but does not wrap to
                    // the start of the pattern; with no note ahead the bar stays as it is. "1 . .
                    // 5" becomes "1 5 . 5".
                    size_t j = i + 1;
                    while (j < toks.size() && (toks[j].rest || toks[j].tie)) ++j;
                    if (j >= toks.size()) break;
                    toks[i] = toks[j];
                    toks[i].accent = false;
                    break;
                }
                break;
            }
        }
    }
    return toks;
}

struct ChordSym {
    int degree = 0;  // 0-based scale degree
    bool seventh = false, major = false, minor = false, sus = false, add9 = false;
};

// The first character is the degree and the rest are flags that may be combined, so the 7 in "57"
// means a seventh on the fifth degree. An empty string is an error, which also catches a stray
// underscore in a chord token such as "1_".
ChordSym parse_chord(const std::string& t) {
    ChordSym c;
    if (t.empty() || t[0] < '1' || t[0] > '7') fail("bad chord '" + t + "'");
    c.degree = t[0] - '1';
    for (size_t i = 1; i < t.size(); ++i) {
        switch (t[i]) {
            case '7':
                c.seventh = true;
                break;
            case 'M':
                c.major = true;
                break;
            case 'm':
                c.minor = true;
                break;
            case 's':
                c.sus = true;
                break;
            case '9':
                c.add9 = true;
                break;
            default:
                fail("bad chord '" + t + "'");
        }
    }
    return c;
}

struct Key {
    int root_pc = 0;
    std::vector<int> scale;
    // Semitones above the key root of a scale degree that may run past 7.
    int degree_semis(int deg) const {
        // floor rounds toward minus infinity, where integer division would round toward zero and
        // leave a negative index. In major, degree -1 gives octave -1 and index 6, so 11 - 12 =
        // -1; degree 8 gives octave 1 and index 1, so 14.
        int o = static_cast<int>(std::floor(deg / 7.0));
        int d = deg - o * 7;
        return scale[d] + 12 * o;
    }
};

// Chord tones as semitones above the key root, root first.
std::vector<int> chord_tones(const Key& k, const ChordSym& c) {
    // Stacks every other scale degree on the root, then applies the overrides. In minor, "5M7"
    // gives root 7, third 11, fifth 14 and seventh 17. Root, third and fifth must keep places 0, 1
    // and 2, because the bass code in expand picks them by index.
    int r = k.degree_semis(c.degree);
    int third = k.degree_semis(c.degree + 2);
    if (c.major) third = r + 4;
    if (c.minor) third = r + 3;
    // Tested last, so a suspension replaces the third even when a major or minor flag is set; the
    // fifth still follows those flags.
    if (c.sus) third = k.degree_semis(c.degree + 3);
    int fifth = k.degree_semis(c.degree + 4);
    if (c.major || c.minor) fifth = r + 7;
    std::vector<int> t = {r, third, fifth};
    if (c.seventh) t.push_back(k.degree_semis(c.degree + 6));
    if (c.add9) t.push_back(k.degree_semis(c.degree + 8));
    return t;
}

// A chord's span in sixteenths from the start of the song; step0 is included and step1 is not.
struct ChordAt {
    int step0, step1;
    ChordSym sym;
};

}  // namespace

// The table must follow the order of the Drum enum, since the value is used directly as an index.
// Drum::count has no entry and must not be passed.
const char* drum_name(Drum d) {
    static const char* names[] = {"kick",  "snare",  "clap",    "hat",    "ohat", "ride",
                                  "crash", "tom_hi", "tom_mid", "tom_lo", "rim",  "shaker"};
    return names[static_cast<int>(d)];
}

// Reads the global settings, then the tracks, then walks the sections in order. Positions are
// counted in sixteenths from the start of the song and turned into seconds by time_of. Missing
// bpm, key, tracks, patterns or sections throw; most other settings have defaults. Chart weights
// are adjusted and the length computed only once all sections are laid out.
Score expand(const json& comp, const std::string& id) {
    Score sc;
    sc.id = id;
    sc.meta = comp.value("meta", json::object());
    sc.bpm = comp.at("bpm").get<double>();
    sc.offset = comp.value("offset", 0.0);
    sc.seed = comp.value("seed", 1u);
    sc.mix = comp.value("mix", json::object());
    sc.fade_out = comp.value("fade_out", 0.0);
    Key key;
    key.root_pc = pitch_class(comp.at("key").get<std::string>());
    std::string scale_name = comp.value("scale", "major");
    if (!scales().count(scale_name)) fail("unknown scale " + scale_name);
    key.scale = scales().at(scale_name);
    // At 120 bpm this is 60 / 120 / 4 = 0.125 s.
    const double sd = 60.0 / sc.bpm / 4.0;  // one sixteenth
    const double swing = comp.value("swing", 0.0);
    // Swing delays odd sixteenths by a fraction of a step: at 120 bpm with swing 0.2, step 5 falls
    // at 0.625 + 0.025 s after the offset. Note ends pass through here too, so lengths follow the
    // swung grid.
    auto time_of = [&](long step) {
        double t = sc.offset + step * sd;
        if (step % 2 == 1) t += swing * sd;
        return t;
    };

    const json& tracks = comp.at("tracks");
    std::map<std::string, int> track_index;
    // nlohmann::json iterates an object by sorted key, so track indexes follow the names and not
    // the order in the source.
    for (auto it = tracks.begin(); it != tracks.end(); ++it) {
        Track tr;
        tr.name = it.key();
        const json& j = it.value();
        tr.role = role_of(j.at("role").get<std::string>());
        tr.patch = j.value("patch", std::string(tr.role == Role::drums ? "909" : "saw_lead"));
        // Keeps the whole track object, so options without a field of their own, such as "root"
        // for chords, can be read later.
        tr.overrides = j;
        tr.octave = j.value("octave", tr.role == Role::bass ? 2 : 4);
        tr.gain = j.value("gain", 0.5f);
        tr.pan = j.value("pan", 0.f);
        tr.reverb = j.value("reverb", tr.role == Role::bass ? 0.f : 0.15f);
        tr.delay = j.value("delay", 0.f);
        // Bass, chords and arps default to 0 and so offer no chart candidates unless the
        // composition asks for them.
        tr.chart =
            j.value("chart", tr.role == Role::melody ? 0.8f : (tr.role == Role::drums ? 1.f : 0.f));
        tr.duck = j.value("duck", tr.role != Role::drums);
        tr.width = j.value("width", tr.role == Role::chords   ? 0.7f
                                    : tr.role == Role::arp    ? 0.5f
                                    : tr.role == Role::melody ? 0.35f
                                                              : 0.f);
        tr.offbeats = j.value("offbeats", false);
        track_index[tr.name] = static_cast<int>(sc.tracks.size());
        sc.tracks.push_back(std::move(tr));
    }
    const json& patterns = comp.at("patterns");
    // Hands out a reference into comp, so pattern data is not copied.
    auto pattern = [&](const std::string& name) -> const json& {
        auto it = patterns.find(name);
        if (it == patterns.end()) fail("unknown pattern " + name);
        return *it;
    };

    long step = 0;
    int bar_index = 0;
    double last_event = 0;
    // Pitch and lane of the last melody note on each track, carried across sections. The index is
    // the track number modulo 64.
    int last_mel_pitch[64] = {0};
    int last_mel_lane[64] = {0};
    std::map<std::string, int> heard;  // how often each melody pattern has played
    for (const json& sec : comp.at("sections")) {
        const int bars = sec.at("bars").get<int>();
        const std::string name = sec.value("name", "section");
        const int transpose = sec.value("transpose", 0);
        const float chart_mul = sec.value("chart", default_section_chart(name));
        const float level = sec.value("level", default_section_level(name));
        const long s0 = step, s1 = step + bars * 16L;
        sc.sections.push_back(
            {name, time_of(s0), time_of(s1), chart_mul, sec.value("preview", false)});

        // Chord timeline: one token per bar, "a_b" splits a bar in halves, "a_b_c_d" in quarters.
        std::vector<ChordAt> chords;
        {
            std::istringstream is(sec.value("chords", std::string("1")));
            std::vector<std::string> toks;
            for (std::string t; is >> t;) toks.push_back(t);
            if (toks.empty()) toks.push_back("1");
            for (int b = 0; b < bars; ++b) {
                // A progression shorter than the section repeats: "1 5" over four bars plays 1 5 1
                // 5.
                std::string t = toks[b % toks.size()];
                std::vector<std::string> parts;
                std::string cur;
                for (char ch : t) {
                    if (ch == '_') {
                        parts.push_back(cur);
                        cur.clear();
                    } else
                        cur += ch;
                }
                parts.push_back(cur);
                int n = static_cast<int>(parts.size());
                for (int p = 0; p < n; ++p) {
                    // Multiplying before dividing makes each part start where the previous one
                    // ends, even when 16 does not divide evenly: three parts cover steps 0-5, 5-10
                    // and 10-16.
                    int a = s0 + b * 16 + p * 16 / n, e = s0 + b * 16 + (p + 1) * 16 / n;
                    chords.push_back({a, e, parse_chord(parts[p])});
                }
            }
        }
        auto chord_at = [&](long st) -> const ChordSym& {
            for (const auto& c : chords)
                if (st >= c.step0 && st < c.step1) return c.sym;
            return chords.back().sym;
        };

        // Goes over all keys of the section and treats those that match a track name as pattern
        // choices; settings such as "bars" fall through. Track names must therefore differ from
        // the section's setting names. A null value leaves the track silent here.
        for (auto it = sec.begin(); it != sec.end(); ++it) {
            auto ti = track_index.find(it.key());
            if (ti == track_index.end() || it.value().is_null()) continue;
            const int tix = ti->second;
            const Track& tr = sc.tracks[tix];
            // MIDI number of the key root in the track's octave: octave 4 in A without
            // transposition is 12 * 5 + 9 = 69.
            const int base = 12 * (tr.octave + 1) + key.root_pc + transpose;
            const std::string pname = it.value().get<std::string>();
            const json& pat = pattern(pname);
            const std::string fill_name = sec.value("fill", std::string());

            if (tr.role == Role::drums) {
                for (int b = 0; b < bars; ++b) {
                    // The fill replaces the pattern in the last bar only.
                    const json& dp =
                        (b == bars - 1 && !fill_name.empty()) ? pattern(fill_name) : pat;
                    for (auto v = dp.begin(); v != dp.end(); ++v) {
                        Drum d = drum_of(v.key());
                        std::string str;
                        for (char ch : v.value().get<std::string>())
                            if (ch != ' ' && ch != '|') str += ch;
                        if (str.empty()) continue;
                        int plen = static_cast<int>(str.size());
                        for (int k = 0; k < 16; ++k) {
                            // Counts from the start of the section, so a 32-step string spans two
                            // bars and an 8-step one plays twice per bar. A fill follows the same
                            // count: a 32-step fill in the fourth bar starts at 48 % 32 = 16, its
                            // second half.
                            int bar_in_pat = (b * 16 + k) % plen;
                            char ch = str[bar_in_pat];
                            float vel = ch == 'X'   ? 1.f
                                        : ch == 'x' ? 0.8f
                                        : ch == 'g' ? 0.35f
                                                    : 0.f;
                            if (vel == 0.f) continue;
                            // Saved before the section level is applied, so a quieter mix does not
                            // thin out the chart; the section's chart factor does that separately.
                            const float weight_vel = vel;
                            vel *= level;
                            long st = s0 + b * 16 + k;
                            double t = time_of(st);
                            sc.hits.push_back({tix, d, t, vel});
                            last_event = std::max(last_event, t);
                            float w = tr.chart * default_drum_weight(d) * weight_vel * chart_mul;
                            if (w > 0)
                                sc.candidates.push_back(
                                    {t, w, drum_lane(d, static_cast<int>(st)), bar_index + b, k});
                        }
                    }
                }
                continue;
            }

            if (tr.role == Role::melody) {
                int grid = 8;
                auto toks = parse_melody(pat.get<std::string>(), grid);
                // The count goes up once per section that uses the pattern, and the old value is
                // passed on, so the first hearing is unvaried. The key includes the track, so
                // another track playing the same pattern keeps its own count.
                toks = vary_melody(std::move(toks), grid, heard[it.key() + "/" + pname]++);
                // Grid 8 gives two sixteenths per token, grid 16 gives one. The grid has to divide
                // 16 for a bar of tokens to fill a bar of time.
                const int gsteps = 16 / grid;  // sixteenths per token
                const long ntok = (s1 - s0) / gsteps;
                for (long k = 0; k < ntok; ++k) {
                    const MelTok& m = toks[k % toks.size()];
                    if (m.rest || m.tie) continue;
                    // Ties are followed across the pattern's wrap, so a pattern that opens with a
                    // tie lengthens its own last note when it repeats. The section end cuts the
                    // note off.
                    long len = 1;
                    while (k + len < ntok && toks[(k + len) % toks.size()].tie) ++len;
                    long st = s0 + k * gsteps;
                    double t = time_of(st), e = time_of(st + len * gsteps);
                    // In C major at octave 4, "#5'" gives 60 + 7 + 1 + 12 = 80.
                    double midi = base + key.degree_semis(m.degree) + m.acc + 12 * m.oct;
                    float vel = m.accent ? 1.f : 0.8f;
                    // Sounding for 92% of the slot leaves a small gap before the next note.
                    sc.notes.push_back({tix, t, (e - t) * 0.92, midi, vel * level});
                    last_event = std::max(last_event, t);
                    if (tr.chart > 0) {
                        int prev = last_mel_pitch[tix % 64];
                        // The lane follows the contour: rising goes to 1, falling to 0, and a
                        // repeated pitch swaps lanes. The stored pitch starts at 0, so a track's
                        // first note normally counts as rising.
                        int lane = midi > prev ? 1 : midi < prev ? 0 : 1 - last_mel_lane[tix % 64];
                        last_mel_pitch[tix % 64] = static_cast<int>(midi);
                        last_mel_lane[tix % 64] = lane;
                        int inbar = static_cast<int>((st - s0) % 16);
                        // Notes held for a quarter or longer weigh a tenth more.
                        sc.candidates.push_back(
                            {t, tr.chart * vel * chart_mul * (len * gsteps >= 4 ? 1.1f : 1.f), lane,
                             bar_index + static_cast<int>((st - s0) / 16), inbar});
                    }
                }
                continue;
            }

            // Rhythm strings on the sixteenth grid for bass, chords and arps.
            std::string str;
            for (char ch : pat.get<std::string>())
                if (ch != ' ' && ch != '|') str += ch;
            if (str.empty()) fail("empty pattern " + pname);
            const long n = s1 - s0;
            for (long k = 0; k < n; ++k) {
                char ch = str[k % str.size()];
                if (ch == '.' || ch == '-') continue;
                long len = 1;
                while (k + len < n && str[(k + len) % str.size()] == '-') ++len;
                long st = s0 + k;
                double t = time_of(st), e = time_of(st + len);
                // The chord is looked up at the onset only, so a note held over a chord change
                // keeps its first harmony.
                const ChordSym& cs = chord_at(st);
                std::vector<int> tones = chord_tones(key, cs);
                float vel = (k % 4 == 0) ? 0.9f : 0.75f;
                std::vector<double> pitches;
                if (tr.role == Role::bass) {
                    int root = ((tones[0] % 12) + 12) % 12;
                    // Folds the root into the octave above the track's C, so the line does not
                    // climb with the degree. In A minor at octave 2, chord 4 gives 36 + (9 + 5) %
                    // 12 = 38, not 50. The pattern character then picks a chord tone above it;
                    // unlisted characters play the root.
                    double b = 12 * (tr.octave + 1) + ((key.root_pc + root + transpose) % 12);
                    double p = b;
                    if (ch == 'o')
                        p = b + 12;
                    else if (ch == '5')
                        p = b + (tones[2] - tones[0]);
                    else if (ch == '3')
                        p = b + (tones[1] - tones[0]);
                    else if (ch == '7')
                        p = b + (tones.size() > 3 ? tones[3] - tones[0] : 10);
                    else if (ch == 'X')
                        vel = 1.f;
                    pitches.push_back(p);
                } else {
                    // Close voicing inside one octave above the track's C, so chords move smoothly.
                    const int lo = 12 * (tr.octave + 1);
                    std::vector<int> voiced;
                    for (int tone : tones) {
                        // The second modulo keeps the result in 0 to 11 when a downward
                        // transposition makes the sum negative.
                        int pc = ((key.root_pc + tone + transpose) % 12 + 12) % 12;
                        voiced.push_back(lo + pc);
                    }
                    // Orders the notes from low to high, which the arp digits rely on. In C major
                    // at octave 4, chord 5 folds to 67, 71, 62 and sorts to 62, 67, 71.
                    std::sort(voiced.begin(), voiced.end());
                    if (tr.role == Role::chords) {
                        for (int v : voiced) pitches.push_back(v);
                        // The added root sits an octave below the voicing but goes last in the
                        // list, so pitches[0], which decides the lane, is unaffected.
                        if (tr.overrides.value("root", false))
                            pitches.push_back(
                                lo - 12 +
                                (voiced.empty()
                                     ? 0
                                     : ((key.root_pc + tones[0] + transpose) % 12 + 12) % 12));
                    } else {
                        // Pads a triad to four notes so that digits 0 to 3 climb the chord and 4
                        // to 7 repeat it an octave higher. With 60, 64, 67 the list gains 72, and
                        // digit 5 plays 64 + 12 = 76.
                        if (voiced.size() < 4) voiced.push_back(voiced[0] + 12);
                        if (ch < '0' || ch > '7') fail("bad arp step in " + pname);
                        int idx = ch - '0';
                        pitches.push_back(voiced[idx % 4] + 12 * (idx / 4));
                    }
                }
                for (double p : pitches)
                    sc.notes.push_back({tix, t, (e - t) * 0.95, p, vel * level});
                last_event = std::max(last_event, t);
                if (tr.chart > 0) {
                    int inbar = static_cast<int>(k % 16);
                    // Off-beat stabs that carry the groove chart like beats.
                    const float lead = tr.offbeats && inbar % 4 == 2 ? 1.35f : 1.f;
                    // One candidate per onset, however many pitches sound. The lane is the parity
                    // of the first pitch: 60 gives 0, 67 gives 1.
                    sc.candidates.push_back({t, tr.chart * vel * chart_mul * lead,
                                             static_cast<int>(pitches[0]) % 2,
                                             bar_index + static_cast<int>(k / 16), inbar});
                }
            }
        }
        // Moves on only after all tracks are written, so they share the same section start.
        step = s1;
        bar_index += bars;
    }

    // Emphasis of the beat: downbeats and quarters lead, offbeat sixteenths follow.
    for (auto& c : sc.candidates) {
        // The downbeat is tested first because 0 is also a multiple of 4. Steps 2, 6, 10 and 14
        // match no branch and keep their weight. A weight of 0.64 becomes 0.832 on the downbeat.
        if (c.step == 0)
            c.weight *= 1.3f;
        else if (c.step % 4 == 0)
            c.weight *= 1.15f;
        else if (c.step % 2 == 1)
            c.weight *= 0.85f;
    }

    const json chart = comp.value("chart", json::object());
    sc.chart_left = chart.value("left", 0);
    sc.chart_right = chart.value("right", 0);
    sc.chart_from = chart.value("from", 1.3);
    sc.right_from = chart.value("right_from", 0.0);
    sc.chart_seed = chart.value("seed", sc.seed);
    sc.first_by = chart.value("first_by", 10.0);
    sc.max_2s = chart.value("max_2s", 24);
    // 0.1665 is a floor as well as the default: a composition can widen the gap but not narrow it.
    sc.lane_gap = std::max(chart.value("lane_gap", 0.1665), 0.1665);
    for (const json& f : chart.value("forced", json::array())) {
        // Bars count from 0, so bar 2 with step 4 is sixteenth 36. time_of puts forced entries on
        // the same swung grid as the notes.
        long st = f.at("bar").get<long>() * 16 + f.value("step", 0);
        sc.forced.push_back({time_of(st), f.value("left", 0), f.value("right", 0)});
    }
    double last_note_end = 0;
    for (const auto& n : sc.notes) last_note_end = std::max(last_note_end, n.t + n.dur);
    // Drum hits carry no duration, so they count by onset, while notes count by their end.
    sc.end_time = std::max(last_event, last_note_end);
    // A note ringing past the last bar extends the song, and the tail is added after whichever
    // comes later.
    sc.length = std::max(time_of(step), sc.end_time) + comp.value("tail", 3.0);
    return sc;
}

Score load_score(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) fail(file.string() + ": cannot open the composition");
    json comp;
    try {
        comp = json::parse(in);
        return expand(comp, file.stem().string());
    } catch (const std::exception& e) {
        // Covers JSON syntax errors, missing or mistyped values and expand's own failures, so each
        // message names its file. fail does not return, so no return is needed after the handler.
        fail(file.string() + ": " + e.what());
    }
}

}  // namespace lanefall::synth
