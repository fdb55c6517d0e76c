// Test helpers for the records service: a scratch data folder and buses that store decibels.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/sound/bus_volumes.hpp"

namespace lanefall::testing {

// A fresh folder under the system's temp folder, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir() {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "lanefall-rec-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

inline std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Holds each bus in single-precision decibels, as a mixer does, so a volume read back may differ
// from the one set in its last digits. Logs every set for order checks.
class FakeBuses : public BusVolumes {
  public:
    double get_volume(lf::Bus bus) const override {
        const float db = db_[lf::index_of(bus)];
        return std::isinf(db) ? 0.0 : std::pow(10.0, static_cast<double>(db) / 20.0);
    }
    void set_volume(lf::Bus bus, double factor) override {
        db_[lf::index_of(bus)] = static_cast<float>(20.0 * std::log10(factor));
        log.push_back("set " + std::to_string(lf::index_of(bus)));
    }
    float db(lf::Bus bus) const { return db_[lf::index_of(bus)]; }

    std::vector<std::string> log;

  private:
    float db_[3] = {0.0f, 0.0f, 0.0f};
};

}  // namespace lanefall::testing
