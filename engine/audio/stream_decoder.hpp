// What the decoder thread asks of a streamed sound: the next stretch of interleaved stereo at the
// mixer's rate, and a way back to the start for loops.
#pragma once

#include <vector>

namespace lf {

class StreamDecoder {
  public:
    virtual ~StreamDecoder() = default;
    // Appends the next stretch of output to `out`; false once everything has been handed out.
    virtual bool decode_some(std::vector<float>& out) = 0;
    // Back to the first sample; false when the source cannot go back.
    virtual bool rewind() = 0;
};

}  // namespace lf
