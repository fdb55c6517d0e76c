// Linear amplitude factors and decibels, the standard 20·log10 rules.
#pragma once

#include <cmath>
#include <limits>

namespace lf {

// 1 → 0 dB, 0.5 → about −6.02 dB; 0 and below → −inf (silence). NaN stays NaN.
inline double linear_to_db(double factor) {
    if (std::isnan(factor)) return factor;
    if (factor <= 0.0) return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(factor);
}

// −inf → 0, so a silenced bus reads back exactly 0.
inline double db_to_linear(double db) {
    if (std::isnan(db)) return db;
    if (db == -std::numeric_limits<double>::infinity()) return 0.0;
    return std::pow(10.0, db / 20.0);
}

}  // namespace lf
