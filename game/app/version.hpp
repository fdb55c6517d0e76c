// The game's name and version as the command line shows them.
#pragma once

namespace lanefall {
const char* version();
}
