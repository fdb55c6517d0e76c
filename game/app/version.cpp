/*
 * Hands out the version text that the LANEFALL_VERSION macro fixes at compile time.
 */
#include "game/app/version.hpp"

namespace lanefall {
const char* version() {
    return LANEFALL_VERSION;
}
}  // namespace lanefall
