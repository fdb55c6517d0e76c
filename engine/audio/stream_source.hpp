// What a playing stream reads from: interleaved stereo at the mixer's rate, handed out a stretch
// at a time on the decoder thread. Decoders are sources; stages such as the time-stretch wrap one.
#pragma once

#include <cstdint>
#include <vector>

namespace lf {

class StreamSource {
  public:
    virtual ~StreamSource() = default;
    // Appends the next stretch of output to `out`; false once everything has been handed out.
    virtual bool decode_some(std::vector<float>& out) = 0;
    // Back to the first sample.
    virtual bool rewind() = 0;
    // To output frame `frame` (at the mixer's rate); false when the source cannot seek there.
    virtual bool seek(std::int64_t frame) = 0;
};

}  // namespace lf
