// Content check: measures the committed charts against the compositions and the rendered
// recordings as heard, song by song, then the rules across the catalogue.
#include "check.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "chart.hpp"
#include "render.hpp"
#include "score.hpp"
#include "shape.hpp"
#include "tools/rules/sound_rules.hpp"

namespace lanefall::synth {

namespace {

using nlohmann::json;

// Measures songs' charts and, when a content folder is given, their decoded recordings, and
// reports figures and faults as text. The albums fix which songs are measured and in what order.
// Worker threads take songs off a shared counter and fill one row apiece: composition, chart,
// chart rules, then sound rules. After the threads are joined, one thread prints the table, the
// faults of the songs and, for a full run, the faults across the catalogue. A failure in one song
// is kept as text and counted, so the rest are still measured.
json read_json(const std::filesystem::path& p) {
    std::ifstream in(p);
    if (!in) throw std::runtime_error(p.string() + ": cannot open");
    return json::parse(in);
}

// One song's results, filled by a single worker. The sound figures mean nothing until has_sound is
// set, so readers must test it first.
struct Row {
    rules::SongRecord rec;
    rules::SoundFigures sound;
    bool has_sound = false;
    std::vector<std::string> faults;
};

}  // namespace

int check_content(const CheckOptions& opt, std::ostream& out) {
    const json albums = read_json(opt.assets / "albums.json");
    const json cat = read_json(opt.catalogue.empty() ? opt.assets / "catalogue.json"
                                                     : std::filesystem::path(opt.catalogue));
    // Holds pointers into cat, so cat must stay alive and unchanged while the workers read through
    // them. A path ending in 13_sunset_tape.ogg is filed under 13_sunset_tape.
    std::map<std::string, const json*> entry;  // by id, from the recording's file name
    for (const json& s : cat.at("songs"))
        entry[std::filesystem::path(s.at("music").get<std::string>()).stem().string()] = &s;

    std::vector<Row> rows;
    for (const json& a : albums.at("albums"))
        for (const json& sid : a.at("songs")) {
            const std::string id = sid.get<std::string>();
            if (!opt.songs.empty() &&
                std::find(opt.songs.begin(), opt.songs.end(), id) == opt.songs.end())
                continue;
            Row r;
            r.rec.id = id;
            r.rec.album = a.at("stage").get<std::string>();
            rows.push_back(std::move(r));
        }
    // Songs measured side by side, a few at a time: each decoded recording is large.
    std::atomic<size_t> next{0};
    // Rows and errors have their full size before any thread starts: workers write to different
    // elements and nothing is resized, so no lock is needed.
    std::vector<std::string> errors(rows.size());
    auto work = [&] {
        // Each index is handed out once. With three songs and four threads the counter gives 0, 1
        // and 2, and a thread that draws 3 or more stops.
        for (size_t i; (i = next++) < rows.size();) {
            Row& r = rows[i];
            try {
                const Score sc = load_score(opt.assets / "songs" / (r.rec.id + ".json"));
                std::vector<double> left, right;
                if (opt.fresh) {
                    Chart ch = write_chart(sc, render_score(sc));
                    left = std::move(ch.left);
                    right = std::move(ch.right);
                } else {
                    auto it = entry.find(r.rec.id);
                    if (it == entry.end()) throw std::runtime_error("not in the catalogue");
                    left = it->second->at("a_value").get<std::vector<double>>();
                    right = it->second->at("b_value").get<std::vector<double>>();
                }
                r.rec.chart = rules::measure_chart(left, right, shape_of(sc));
                r.rec.instruments = kit_of(sc);
                r.rec.mix = mix_of(sc);
                r.faults = rules::chart_faults(r.rec.chart);
                if (!opt.content.empty()) {
                    std::vector<float> l, rr;
                    int rate = 0;
                    rules::decode_ogg(opt.content / "music" / (r.rec.id + ".ogg"), &l, &rr, &rate);
                    r.sound = rules::measure_sound(l, rr, rate);
                    r.has_sound = true;
                    for (auto& f : rules::sound_faults(r.sound)) r.faults.push_back(f);
                }
            } catch (const std::exception& e) {
                // Caught here because an exception leaving a thread's function would end the
                // program. Chart faults found before a failed decode stay in the row and are
                // reported besides this error.
                errors[i] = e.what();
            }
        }
    };
    std::vector<std::thread> pool;
    // hardware_concurrency may return 0 when the count is unknown, which still gives one thread;
    // 16 cores give four.
    for (unsigned k = 0; k < std::min(4u, std::max(1u, std::thread::hardware_concurrency())); ++k)
        pool.emplace_back(work);
    // The join makes the workers' writes visible here, so the code below reads rows and errors
    // without locks.
    for (auto& t : pool) t.join();

    int faults = 0;
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "%-20s %5s %5s %5s %5s %5s %5s %5s %5s %4s %-16s | %6s %6s %4s %4s %5s %4s %4s\n",
                  "song", "notes", "n/s", "felt", "first", "thin%", "ch/v", "kickL", "bbR", "rhy",
                  "first 16 lanes", "LUFS", "dBTP", "lo%", "hi%", "bal", "head", "tail");
    out << buf;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (!errors[i].empty()) {
            out << r.rec.id << ": " << errors[i] << "\n";
            ++faults;
            continue;
        }
        const auto& c = r.rec.chart;
        std::snprintf(
            buf, sizeof buf, "%-20s %5zu %5.2f %5.2f %5.2f %5.0f %5.2f %5.0f %5.0f %4zu %s | ",
            r.rec.id.c_str(), c.notes, c.mean, c.felt, c.first, 100 * c.thin_share, c.chorus_verse,
            100 * c.low_left, 100 * c.backbeat_right, c.rhythms.size(), c.first16.c_str());
        out << buf;
        if (r.has_sound) {
            const auto& s = r.sound;
            std::snprintf(buf, sizeof buf, "%6.2f %6.2f %4.0f %4.1f %+5.2f %4.0f %4.0f\n", s.lufs,
                          s.true_peak_db, 100 * s.low_share, 100 * s.high_share, s.balance_db,
                          s.head_db, s.tail_db);
            out << buf;
        } else {
            out << "\n";
        }
    }
    for (const Row& r : rows)
        for (const auto& f : r.faults) {
            out << r.rec.id << ": " << f << "\n";
            ++faults;
        }
    // The rules across songs need the full set, so a run limited to chosen songs leaves them out.
    if (opt.songs.empty()) {
        std::vector<rules::SongRecord> recs;
        for (const Row& r : rows) recs.push_back(r.rec);
        for (const auto& f : rules::catalogue_faults(recs)) {
            out << "catalogue: " << f << "\n";
            ++faults;
        }
        // A set, so a rhythm used by several songs counts once.
        std::set<std::string> all;
        for (const Row& r : rows)
            all.insert(r.rec.chart.rhythms.begin(), r.rec.chart.rhythms.end());
        out << all.size() << " distinct bar rhythms\n";
    }
    out << faults << (faults == 1 ? " fault\n" : " faults\n");
    return faults;
}

}  // namespace lanefall::synth
