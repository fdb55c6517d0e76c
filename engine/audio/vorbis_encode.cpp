// vorbisenc in VBR mode, the whole signal in one go.
#include "engine/audio/vorbis_encode.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <functional>

namespace lf {

namespace {

// An ogg_page only points into libogg's own buffers, so header and body are copied out here before
// the next call on the stream can reuse that memory.
void append(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// `fill(buffers, first, count)` writes frames first..first+count into the encoder's per-channel
// buffers.
using Fill = std::function<void(float** buffers, std::size_t first, std::size_t count)>;

// Samples go in chunk by chunk, come out of the analysis as blocks, then as packets, and at last
// as Ogg pages appended to the result. A bad channel count or rate, or settings that vorbisenc
// refuses, give an empty result; zero frames still give the header pages.
std::vector<std::uint8_t> encode(std::size_t frames, int channels, int rate,
                                 const VorbisEncoding& how, const Fill& fill) {
    std::vector<std::uint8_t> out;
    if (channels < 1 || rate < 1) return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // At this point only `vi` has been set up, so it is all that needs clearing on failure.
    if (vorbis_encode_init_vbr(&vi, channels, rate, how.quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (const auto& [tag, value] : how.tags)
        vorbis_comment_add_tag(&vc, tag.c_str(), value.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    // The order matters: the analysis state is built from `vi`, and the block from the analysis
    // state.
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, how.serial);

    ogg_packet header, comments, codebooks;
    // A Vorbis stream starts with these three packets in this order; a decoder cannot read any
    // audio without them.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    // Flushing forces the headers out even though they do not fill a page, so the first audio
    // packet begins on a fresh page, as Ogg Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) append(out, page);

    constexpr std::size_t kChunk = 4096;
    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 10000 frames go in as 4096, 4096 and 1808; the next round gets 0, which marks the end.
        const std::size_t n = std::min(kChunk, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);  // end of input
        } else {
            // The buffers belong to `vd` and must be asked for anew before each write; the count
            // reported afterwards is what the encoder takes as filled.
            fill(vorbis_analysis_buffer(&vd, static_cast<int>(n)), done, n);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        // A chunk need not match the encoder's block size: it may yield no block yet or several,
        // so this drains whatever is ready.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here, because the bitrate calls below hand the packets out.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                // This gives a page only once enough data has gathered, or the last packet is in;
                // until then packets wait in `os`.
                while (!eos && ogg_stream_pageout(&os, &page) != 0) {
                    append(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Ends the loop even if no page carried the end mark, since after the end of input there
        // is nothing more to feed.
        if (n == 0 && !eos) {
            // Every packet is out; flush whatever page is left.
            while (ogg_stream_flush(&os, &page) != 0) append(out, page);
            eos = true;
        }
    }

    // Released in the reverse order of setup, with `vi` last because the analysis state refers to
    // it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace

std::vector<std::uint8_t> encode_vorbis(std::span<const std::span<const float>> channels, int rate,
                                        const VorbisEncoding& how) {
    if (channels.empty()) return {};
    const std::size_t frames = channels[0].size();
    // The copy below reads `frames` samples from each channel, so a shorter one would be read past
    // its end.
    for (const auto& c : channels)
        if (c.size() != frames) return {};
    return encode(frames, static_cast<int>(channels.size()), rate, how,
                  [&](float** buf, std::size_t first, std::size_t count) {
                      for (std::size_t c = 0; c < channels.size(); ++c)
                          std::copy_n(channels[c].begin() + static_cast<std::ptrdiff_t>(first),
                                      count, buf[c]);
                  });
}

std::vector<std::uint8_t> encode_vorbis(std::span<const float> interleaved, int channels, int rate,
                                        float quality) {
    if (channels < 1) return {};
    const auto ch = static_cast<std::size_t>(channels);
    // The division drops an incomplete last frame: 7 samples in 2 channels make 3 frames.
    return encode(interleaved.size() / ch, channels, rate, {.quality = quality},
                  [&](float** buf, std::size_t first, std::size_t count) {
                      // In stereo, frame 4096 of channel 1 is sample 4096 * 2 + 1 = 8193.
                      for (std::size_t i = 0; i < count; ++i)
                          for (std::size_t c = 0; c < ch; ++c)
                              buf[c][i] = interleaved[(first + i) * ch + c];
                  });
}

}  // namespace lf
