// What a play screen can have ready before it is built, made on workers while the screen before
// it fades out: the song's stream opened and its length known, the hit and countdown sounds
// decoded, the picture decoded and the still layer composed for the window.
#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_stream.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/texture.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/gameplay/still_layer.hpp"

namespace lanefall {

struct PlaySettings;

// The song's recording: the content's Ogg held compressed, or a player's own file streamed from
// where it lies (refused once it is no longer the file analysed). Null, with a reason, on failure.
std::shared_ptr<const lf::AudioStream> open_song_stream(const std::filesystem::path& root,
                                                        const SongEntry& entry, std::string* error);

class PlayPreparation {
  public:
    // `view`: the window the still layer is composed for; none when it is not known yet.
    PlayPreparation(const SongEntry& entry, const PlaySettings& settings,
                    std::optional<lf::ContentScale> view);
    // Dropped unused: what has not started is called off, what runs is waited for, so no worker
    // outlives what it reads.
    ~PlayPreparation();
    PlayPreparation(const PlayPreparation&) = delete;
    PlayPreparation& operator=(const PlayPreparation&) = delete;

    const std::filesystem::path& music() const { return music_; }
    // The song's picture as the screen shows it (its header checked); null without one.
    const lf::TextureRef& picture() const { return picture_; }
    // Why the picture could not be read (a plain one shows instead); empty when it could.
    const std::string& picture_fault() const;
    // The stream, waiting for the worker if need be; null, with the reason, when it failed.
    std::shared_ptr<const lf::AudioStream> take_stream(std::string* error);
    // The still layer's work, once.
    std::optional<StillWork> take_still();

  private:
    struct Loaded {
        std::shared_ptr<const lf::AudioStream> stream;
        std::string error;
    };
    std::filesystem::path music_;
    lf::TextureRef picture_;
    std::string picture_fault_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    // Apart: once the screen has taken the still layer's work, it must run to its end.
    std::shared_ptr<std::atomic<bool>> still_cancelled_ =
        std::make_shared<std::atomic<bool>>(false);
    std::future<Loaded> loading_;
    std::optional<StillWork> still_;
};

}  // namespace lanefall
