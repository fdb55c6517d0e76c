// What a play screen can have ready before it is built, made as jobs while the screen before
// it fades out: the song's stream opened and its length known, the hit and countdown sounds
// decoded, the picture decoded and the still layer composed for the window.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_stream.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/texture.hpp"
#include "engine/jobs/jobs.hpp"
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
    // Dropped unused: its jobs are called off, without waiting (they own what they read).
    ~PlayPreparation() = default;
    PlayPreparation(const PlayPreparation&) = delete;
    PlayPreparation& operator=(const PlayPreparation&) = delete;

    const std::filesystem::path& music() const { return music_; }
    // The song's picture as the screen shows it (its header checked); null without one.
    const lf::TextureRef& picture() const { return picture_; }
    // Why the picture could not be read (a plain one shows instead); empty when it could.
    const std::string& picture_fault() const;
    // The stream, waiting for its job if need be; null, with the reason, when the file cannot be
    // read. When the job itself failed (logged) the stream is opened here instead.
    std::shared_ptr<const lf::AudioStream> take_stream(std::string* error);
    // The still layer's work, once.
    std::optional<StillWork> take_still();

  private:
    struct Loaded {
        std::shared_ptr<const lf::AudioStream> stream;
        std::string error;
    };
    std::filesystem::path music_;
    std::filesystem::path root_;
    SongEntry entry_;  // a copy: an own song's entry may be replaced while the stream opens
    lf::TextureRef picture_;
    std::string picture_fault_;
    lf::Job<Loaded> loading_;
    std::optional<StillWork> still_;
};

}  // namespace lanefall
