/*
 * Builds a folder of test sound files from one song and returns, for each file, what a reader of
 * that folder should report. One stereo excerpt is cut from the song, then resampled, mixed down
 * where needed and encoded once per format; titles, artists and covers are added only after the
 * encoder has closed the file. A second group is made to be turned down, and its entries carry the
 * expected reason instead of a length and title. The excerpt is handled as 48 kHz throughout, so
 * the song passed in has to be at that rate. Failing to open a sound file through libsndfile
 * throws.
 */
#include "corpus.hpp"

#include <sndfile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/xiphcomment.h>

#include <cmath>
#include <fstream>
#include <stdexcept>

#include "engine/audio/resampler.hpp"
#include "engine/audio/sndfile_stream.hpp"

namespace lanefall::test {

namespace fs = std::filesystem;

namespace {

// Long enough to be accepted, unlike the 10 s of short.flac, which is expected to be refused.
constexpr double kSeconds = 21.0;

// A small PNG (a real one: 2x2 pixels) as the embedded cover.
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd,
    0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x16, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x19, 0x18, 0xfe, 0x03, 0x00, 0x1f, 0xee, 0x03, 0xfd, 0x3c,
    0x3e, 0x8d, 0x4b, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Returns interleaved stereo at the song's own rate. Positions are counted in frames: 20 s at
// 48000 starts at frame 960000. With the 21 s taken by make_corpus, the song has to last at least
// 41 s for the expected lengths to hold.
std::vector<float> excerpt(const fs::path& song, double from, double seconds) {
    std::string error;
    auto r = lf::SndfileReader::open(song, &error);
    if (!r) throw std::runtime_error(error);
    r->seek(static_cast<long long>(from * r->rate()));
    std::vector<float> out;
    r->read_stereo(out, static_cast<std::size_t>(seconds * r->rate()));
    return out;
}

// The input is taken to be 48 kHz and interleaved, so its frame count is half its size. The
// resampler is told that the input has ended before the single pull, which has to deliver
// everything.
std::vector<float> at_rate(const std::vector<float>& stereo48, int rate) {
    if (rate == 48000) return stereo48;
    lf::Resampler rs(48000, rate);
    std::vector<float> out;
    rs.push(stereo48.data(), stereo48.size() / 2);
    rs.finish();
    rs.pull(out);
    return out;
}

// The format is a container joined with an encoding. The samples have to be at the given rate
// already, since nothing is converted here but stereo to mono.
void write(const fs::path& file, int format, int rate, int channels,
           const std::vector<float>& stereo) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!f) throw std::runtime_error(file.string() + ": " + sf_strerror(nullptr));
    std::vector<float> data;
    // Mono is the average of both sides, so it stays within their range: 0.6 and 0.2 give 0.4.
    if (channels == 1)
        for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
            data.push_back(0.5f * (stereo[i] + stereo[i + 1]));
    else
        data = stereo;
    // The count is in frames, not samples: 21 s of stereo at 44100 is 1852200 floats but 926100
    // frames. Closing completes the file, which the tag writers then open by name.
    sf_writef_float(f, data.data(), static_cast<sf_count_t>(data.size() / channels));
    sf_close(f);
}

TagLib::ByteVector cover() {
    // The length is passed because the picture holds zero bytes, at which a plain C string would
    // end.
    return TagLib::ByteVector(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

}  // namespace

std::vector<CorpusFile> make_corpus(const fs::path& song, const fs::path& dir) {
    // Whatever the folder held is deleted, so a call starts from nothing and dir must not be a
    // place with files to keep.
    fs::remove_all(dir);
    fs::create_directories(dir / "子文件夹 with spaces");
    const std::vector<float> music = excerpt(song, 20.0, kSeconds);
    std::vector<CorpusFile> out;

    write(dir / "vorbis 44k.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2,
          at_rate(music, 44100));
    // An empty second field means the file is to be accepted. It has no tags, so the expected
    // title is the file name without its extension.
    out.push_back({"vorbis 44k.ogg", "", kSeconds, "vorbis 44k", "", false});

    write(dir / "opus.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 2, music);
    {
        TagLib::Ogg::Opus::File f((dir / "opus.opus").c_str());
        // The encoding is named because TagLib reads a plain char pointer as Latin-1, which would
        // garble the Japanese title.
        f.tag()->setTitle(TagLib::String("夜の歌", TagLib::String::UTF8));
        f.tag()->setArtist("Opus Artist");
        f.save();
    }
    out.push_back({"opus.opus", "", kSeconds, "夜の歌", "Opus Artist", false});

    write(dir / "flac 96k 24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000, 2,
          at_rate(music, 96000));
    {
        TagLib::FLAC::File f((dir / "flac 96k 24.flac").c_str());
        // Passing true creates the comment block if the file has none, so the result is not null.
        f.xiphComment(true)->setTitle("Flac Title");
        f.xiphComment(true)->setArtist("Flac Artist");
        auto* pic = new TagLib::FLAC::Picture;
        pic->setType(TagLib::FLAC::Picture::FrontCover);
        pic->setMimeType("image/png");
        pic->setData(cover());
        // The file takes ownership of the picture, so it is not deleted here.
        f.addPicture(pic);
        f.save();
    }
    out.push_back({"flac 96k 24.flac", "", kSeconds, "Flac Title", "Flac Artist", true});

    write(dir / "mp3 44k.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2,
          at_rate(music, 44100));
    {
        TagLib::MPEG::File f((dir / "mp3 44k.mp3").c_str());
        TagLib::ID3v2::Tag* tag = f.ID3v2Tag(true);
        tag->setTitle("Mp3 Title");
        tag->setArtist("Mp3 Artist");
        auto* apic = new TagLib::ID3v2::AttachedPictureFrame;
        apic->setMimeType("image/png");
        apic->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        apic->setPicture(cover());
        // The tag owns the frame from here on and frees it.
        tag->addFrame(apic);
        f.save();
    }
    // MP3 frames pad the end a little.
    out.push_back({"mp3 44k.mp3", "", kSeconds, "Mp3 Title", "Mp3 Artist", true});

    // The lowest rate and sample depth of the set, in a subfolder whose name has Chinese
    // characters and spaces, so the search has to go below the top folder.
    write(dir / "子文件夹 with spaces/wav 8k mono u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000,
          1, at_rate(music, 8000));
    out.push_back(
        {"子文件夹 with spaces/wav 8k mono u8.wav", "", kSeconds, "wav 8k mono u8", "", false});
    write(dir / "wav 192k mono 32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 192000, 1,
          at_rate(music, 192000));
    out.push_back({"wav 192k mono 32.wav", "", kSeconds, "wav 192k mono 32", "", false});
    write(dir / "wav 22k float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 2,
          at_rate(music, 22050));
    out.push_back({"wav 22k float.wav", "", kSeconds, "wav 22k float", "", false});

    // What must be skipped, each with the reason it is named with.
    std::ofstream(dir / "empty.wav").flush();
    out.push_back({"empty.wav", "empty"});
    std::ofstream(dir / "notes.mp3") << "not music at all, only words\n";
    out.push_back({"notes.mp3", "not a sound file"});
    // The first 10 s of the excerpt: 48000 frames times 2 channels times 10 is 960000 floats.
    write(dir / "short.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2,
          std::vector<float>(music.begin(), music.begin() + 48000 * 2 * 10));
    out.push_back({"short.flac", "too short"});
    // As long as the accepted files, so silence is the only ground for refusing it.
    write(dir / "silent.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
          std::vector<float>(music.size(), 0.f));
    out.push_back({"silent.wav", "silent"});
    {
        write(dir / "whole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 2, music);
        // Cut to half its bytes, the file still has the header that promises the full 21 s. The
        // renaming leaves no whole.flac behind, which would be an unlisted extra.
        const auto size = fs::file_size(dir / "whole.flac");
        fs::rename(dir / "whole.flac", dir / "truncated.flac");
        fs::resize_file(dir / "truncated.flac", size / 2);
    }
    out.push_back({"truncated.flac", "truncated"});
    // The target is not created anywhere here, and making a link does not need it to exist.
    fs::create_symlink(dir / "gone.ogg", dir / "dangling.ogg");
    out.push_back({"dangling.ogg", "a link to nothing"});
    return out;
}

}  // namespace lanefall::test
