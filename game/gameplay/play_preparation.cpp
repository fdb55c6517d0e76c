/*
 * Starts a song's slow loading ahead of its play screen and hands the results over later. The
 * constructor checks the picture on the calling thread, then starts the still layer's work and one
 * job that opens the stream and asks the bank for the sounds. PlayScreen collects these through
 * take_stream, which may block, and take_still. Without a preparation it calls open_song_stream
 * itself, so both routes open a song the same way.
 */
#include "game/gameplay/play_preparation.hpp"

#include "engine/audio/sndfile_stream.hpp"
#include "game/gameplay/play_layout.hpp"
#include "game/gameplay/play_screen.hpp"

namespace lanefall {

std::shared_ptr<const lf::AudioStream> open_song_stream(const std::filesystem::path& root,
                                                        const SongEntry& entry,
                                                        std::string* error) {
    // Catalogue music is relative to the content root, while an own song's path is used as it
    // stands.
    if (!entry.own) return lf::VorbisStream::load(root / entry.music, error);
    lf::SndfileStream::Known known;
    known.gain_db = entry.own->gain_db;
    known.length_frames = entry.own->frames;
    known.stamp = {entry.own->size, entry.own->time_ns};
    return lf::SndfileStream::open(entry.music, known, error);
}

PlayPreparation::PlayPreparation(const SongEntry& entry, const PlaySettings& settings,
                                 std::optional<lf::ContentScale> view)
    : music_(settings.content_root / entry.music), root_(settings.content_root), entry_(entry) {
    const auto& root = settings.content_root;
    // The header only, here: the picture's pixels are decoded on a worker.
    if (!entry.picture.empty() && std::filesystem::exists(root / entry.picture))
        picture_ = lf::load_texture_or_placeholder(root / entry.picture, &picture_fault_);

    // Must follow the picture load above, since the still layer's file, colour and tint all come
    // from picture_.
    const StillInput in = still_input(picture_);
    still_ = StillWork{in.file, in.plain, in.tint, view,
                       start_still(in.file, std::nullopt, view, in.plain, in.tint)};

    // The captures are copies, so the job reads nothing from this object, which may be destroyed
    // first.
    loading_ = lf::run_job("opening " + music_.string(), [root, entry, sounds = settings.sounds](
                                                             const lf::CancelToken& stop) {
        Loaded out;
        out.stream = open_song_stream(root, entry, &out.error);
        // The bank keeps them for the screen, which asks for them by name.
        for (const char* file : {content::hit, content::miss, content::tick, content::tick_go}) {
            // Without a bank the job still delivers the stream.
            if (!sounds) break;
            stop.check();
            sounds->get(file);
        }
        return out;
    });
}

std::shared_ptr<const lf::AudioStream> PlayPreparation::take_stream(std::string* error) {
    // Here the result is null and the caller's error text stays untouched.
    if (!loading_.valid()) return nullptr;
    lf::JobResult<Loaded> got = loading_.wait();
    if (!got) return open_song_stream(root_, entry_, error);
    // The job ran but could not open the file: its reason is passed on and the open is not tried
    // again.
    if (!got->stream && error) *error = got->error;
    return got->stream;
}

std::optional<StillWork> PlayPreparation::take_still() {
    std::optional<StillWork> out = std::move(still_);
    // A moved-from optional still holds a value, so without this reset a second call would return
    // an emptied StillWork instead of nothing.
    still_.reset();
    return out;
}

const std::string& PlayPreparation::picture_fault() const {
    return picture_fault_;
}

}  // namespace lanefall
