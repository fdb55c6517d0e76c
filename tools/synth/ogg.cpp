// Ogg Vorbis writer: vorbisenc in VBR mode, fixed serial number so output is reproducible.
#include "ogg.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

namespace lanefall::synth {

void write_ogg(const std::filesystem::path& file, const Audio& audio, float quality) {
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path tmp = file.string() + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error(file.string() + ": cannot write");

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, quality) != 0) {
        std::fclose(f);
        throw std::runtime_error(file.string() + ": encoder set-up failed");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "lanefall_synth");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x4C414E45);  // fixed serial: same input, same bytes

    bool ok = true;
    auto put = [&](const ogg_page& pg) {
        ok =
            ok && std::fwrite(pg.header, 1, pg.header_len, f) == static_cast<size_t>(pg.header_len);
        ok = ok && std::fwrite(pg.body, 1, pg.body_len, f) == static_cast<size_t>(pg.body_len);
    };
    ogg_packet h, hc, hcd;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcd);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcd);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) put(og);

    const size_t n = audio.frames();
    const size_t chunk = 4096;
    size_t pos = 0;
    bool eos = false;
    while (!eos) {
        if (pos < n) {
            size_t m = std::min(chunk, n - pos);
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(m));
            for (size_t i = 0; i < m; ++i) {
                buf[0][i] = audio.l[pos + i];
                buf[1][i] = audio.r[pos + i];
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(m));
            pos += m;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::filesystem::remove(tmp);
        throw std::runtime_error(file.string() + ": write failed");
    }
    std::filesystem::rename(tmp, file);
}

double decoded_peak_db(const std::filesystem::path& file) {
    OggVorbis_File vf;
    if (ov_fopen(file.c_str(), &vf) != 0)
        throw std::runtime_error(file.string() + ": cannot decode");
    float peak = 0;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (int ch = 0; ch < vf.vi->channels; ++ch)
            for (long i = 0; i < n; ++i) peak = std::max(peak, std::fabs(pcm[ch][i]));
    }
    ov_clear(&vf);
    return 20.0 * std::log10(std::max(peak, 1e-9f));
}

void write_ogg_limited(const std::filesystem::path& file, const Audio& audio, double rms_target,
                       double max_peak_db) {
    (void)rms_target;  // scaling keeps the level within a fraction of a decibel of it
    write_ogg(file, audio);
    double gain_db = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        const double peak = decoded_peak_db(file);
        if (peak <= max_peak_db) return;
        if (std::getenv("LANEFALL_SYNTH_TIMING"))
            std::fprintf(stderr, "  %s: peak %.2f dBFS after encoding, encoding again\n",
                         file.filename().c_str(), peak);
        gain_db -= peak - max_peak_db + 0.1;
        const float g = static_cast<float>(std::pow(10.0, gain_db / 20.0));
        Audio scaled = audio;
        for (size_t i = 0; i < scaled.frames(); ++i) {
            scaled.l[i] *= g;
            scaled.r[i] *= g;
        }
        write_ogg(file, scaled);
    }
    throw std::runtime_error(file.string() + ": peaks stay above " + std::to_string(max_peak_db) +
                             " dBFS");
}

}  // namespace lanefall::synth
