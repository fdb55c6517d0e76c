// libFuzzer's entry for one target, chosen when it is built (LANEFALL_FUZZ_TARGET).
#include "tests/fuzz/fuzz_targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return lanefall::fuzz::LANEFALL_FUZZ_TARGET(data, size);
}
