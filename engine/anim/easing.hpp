// Easing curves as free functions, chosen by one enum.
#pragma once

#include <cmath>

#include "engine/math/math.hpp"

namespace lf {

enum class Ease { Linear, SineInOut, SineIn, SineOut, Step };

// Maps progress t in [0, 1] through the curve.
inline double ease(Ease e, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::SineInOut:
            return 0.5 - 0.5 * std::cos(kPi * t);
        case Ease::SineIn:
            return 1.0 - std::cos(kPi * t * 0.5);
        case Ease::SineOut:
            return std::sin(kPi * t * 0.5);
        case Ease::Step:
            return t >= 1.0 ? 1.0 : 0.0;
    }
    return t;
}

// Values that can be blended between keys; anything else changes in steps.
template <class T>
concept Blendable = requires(T a, T b, double t) {
    {lerp(a, b, t)};
};

}  // namespace lf
