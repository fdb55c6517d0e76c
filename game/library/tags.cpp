/*
 * Reads title, artist and cover out of a sound file through TagLib. Title and artist come from the
 * interface common to all formats, while the cover needs the concrete file type, found by trying
 * casts in turn. The helpers all end in bytes_of and mean "no cover" by an empty vector, which is
 * what lets read_tags fall through from one place to the next.
 */
#include "game/library/tags.hpp"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>

namespace lanefall {

namespace {

// Covers above this are left out: a picture that large is not a cover.
constexpr unsigned kMaxCoverBytes = 16u << 20;

// Copies the bytes, since TagLib's objects go away with the FileRef in read_tags. Exactly 16 MiB
// still passes.
std::vector<std::uint8_t> bytes_of(const TagLib::ByteVector& v) {
    if (v.size() == 0 || v.size() > kMaxCoverBytes) return {};
    return {reinterpret_cast<const std::uint8_t*>(v.data()),
            reinterpret_cast<const std::uint8_t*>(v.data()) + v.size()};
}

std::vector<std::uint8_t> id3_cover(TagLib::ID3v2::Tag* tag) {
    if (!tag) return {};
    const auto frames = tag->frameListMap()["APIC"];
    // The front cover when one is marked, else the first picture.
    const TagLib::ID3v2::AttachedPictureFrame* first = nullptr;
    for (auto* f : frames) {
        // A frame listed under this ID may be of another class, so the cast can give null.
        auto* pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(f);
        if (!pic) continue;
        // A marked front cover ends the search even when bytes_of turns it down for its size; the
        // other pictures are not tried then.
        if (pic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            return bytes_of(pic->picture());
        if (!first) first = pic;
    }
    return first ? bytes_of(first->picture()) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> flac_cover(const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
    const TagLib::FLAC::Picture* first = nullptr;
    for (auto* p : pictures) {
        if (p->type() == TagLib::FLAC::Picture::FrontCover) return bytes_of(p->data());
        if (!first) first = p;
    }
    return first ? bytes_of(first->data()) : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> xiph_cover(TagLib::Ogg::XiphComment* c) {
    return c ? flac_cover(c->pictureList()) : std::vector<std::uint8_t>{};
}

std::string trimmed(const TagLib::String& s) {
    std::string out = s.to8Bit(true);
    // Unsigned, so that UTF-8 bytes above 127 count as text; as negative chars they would be
    // trimmed away.
    const auto not_space = [](unsigned char ch) { return ch > ' '; };
    out.erase(out.begin(), std::find_if(out.begin(), out.end(), not_space));
    // base() turns the reverse iterator into the position just after the last kept character. A
    // text of blanks is already empty here.
    out.erase(std::find_if(out.rbegin(), out.rend(), not_space).base(), out.end());
    return out;
}

}  // namespace

SongTags read_tags(const std::filesystem::path& file) {
    SongTags out;
    // Audio properties are not read: the decoder says what the sound is.
    TagLib::FileRef ref(file.c_str(), false);
    if (ref.isNull()) return out;
    if (TagLib::Tag* tag = ref.tag()) {
        out.title = trimmed(tag->title());
        out.artist = trimmed(tag->artist());
    }
    TagLib::File* f = ref.file();
    if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*>(f)) {
        // `false` asks TagLib not to create a missing tag; id3_cover takes the null that comes
        // back.
        out.cover = id3_cover(mp3->ID3v2Tag(false));
    } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(f)) {
        // FLAC files can carry pictures in three places: their own blocks first, then the comment,
        // then an ID3 tag.
        out.cover = flac_cover(flac->pictureList());
        if (out.cover.empty()) out.cover = xiph_cover(flac->xiphComment(false));
        if (out.cover.empty()) out.cover = id3_cover(flac->ID3v2Tag(false));
    } else if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(f)) {
        out.cover = xiph_cover(vorbis->tag());
    } else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(f)) {
        out.cover = xiph_cover(opus->tag());
    } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(f)) {
        out.cover = id3_cover(wav->ID3v2Tag());
    }
    return out;
}

}  // namespace lanefall
