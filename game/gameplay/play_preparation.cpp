#include "game/gameplay/play_preparation.hpp"

#include "game/gameplay/play_layout.hpp"
#include "game/gameplay/play_screen.hpp"

namespace lanefall {

PlayPreparation::PlayPreparation(const SongEntry& entry, const PlaySettings& settings,
                                 std::optional<lf::ContentScale> view)
    : music_(settings.content_root / entry.music) {
    const auto& root = settings.content_root;
    // The header only, here: the picture's pixels are decoded on a worker.
    if (!entry.picture.empty() && std::filesystem::exists(root / entry.picture))
        picture_ = lf::load_texture_or_placeholder(root / entry.picture, &picture_fault_);

    const StillInput in = still_input(picture_);
    still_ = StillWork{in.file, in.plain, in.tint, view,
                       start_still(in.file, std::nullopt, view, in.plain, in.tint)};

    loading_ = lf::run_job("opening " + music_.string(), [music = music_, sounds = settings.sounds](
                                                             const lf::CancelToken& stop) {
        Loaded out;
        out.stream = lf::VorbisStream::load(music, &out.error);
        // The bank keeps them for the screen, which asks for them by name.
        for (const char* file : {content::hit, content::miss, content::tick, content::tick_go}) {
            if (!sounds) break;
            stop.check();
            sounds->get(file);
        }
        return out;
    });
}

std::shared_ptr<lf::VorbisStream> PlayPreparation::take_stream(std::string* error) {
    if (!loading_.valid()) return nullptr;
    lf::JobResult<Loaded> got = loading_.wait();
    if (!got) return lf::VorbisStream::load(music_, error);
    if (!got->stream && error) *error = got->error;
    return got->stream;
}

std::optional<StillWork> PlayPreparation::take_still() {
    std::optional<StillWork> out = std::move(still_);
    still_.reset();
    return out;
}

const std::string& PlayPreparation::picture_fault() const {
    return picture_fault_;
}

}  // namespace lanefall
