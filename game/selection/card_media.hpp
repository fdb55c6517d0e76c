// The pictures and previews of the selection cards, loaded once per run and shared by every visit
// to a selection screen: coming back after a song decodes nothing again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_stream.hpp"
#include "engine/canvas/texture.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/jobs/jobs.hpp"

namespace lanefall {

class CardMedia : public lf::TreeService {
  public:
    // Size of the softened stage backgrounds; drawn enlarged, they stay soft by themselves.
    static constexpr int kBackdropWidth = 256;

    explicit CardMedia(lf::SceneTree& /*tree*/) {}

    // The picture at `file` as the file (decoded by the renderer when first drawn); null when it
    // is missing or not a PNG.
    lf::TextureRef picture(const std::filesystem::path& file);
    // Card pictures for cards of `card_size` units are decoded once per run, one job each
    // ("card picture <file>"), and kept only as a copy shrunk to what a card shows at 1.5 pixels
    // a unit (1920x1080), with its softened background made in the same job.
    static constexpr double kCardPixelsPerUnit = 1.5;
    // The files not yet in hand are decoded as jobs, and ready_card_picture() hands each over
    // once it is done. Never waits.
    void start_card_pictures(const std::vector<std::filesystem::path>& files, lf::Vec2 card_size);
    // The card picture at `file` when decoded; null while it is still being decoded or when it
    // cannot be (a plain face, and the log says why). `pending` says which.
    lf::TextureRef ready_card_picture(const std::filesystem::path& file, bool* pending = nullptr);
    // Waits until every picture started is decoded (benchmarks measuring what comes after).
    void finish_started();
    // Calls off the pictures still being decoded (the next ask starts them again).
    void drop_started();
    // The picture blurred, darkened and vignetted for a stage background; null when it cannot be
    // decoded. Decoded on first request only.
    lf::TextureRef backdrop(const lf::TextureRef& picture);
    // The softened background `soft` (from backdrop()) scaled to cover `pixels` exactly, so the
    // renderer copies it 1:1 instead of enlarging it every frame. Made on a worker thread: null
    // until it is ready, and the caller draws `soft` enlarged meanwhile. Only the last few sizes
    // asked for are kept (each is a window of pixels).
    lf::TextureRef backdrop_sized(const lf::TextureRef& soft, lf::Vec2 pixels);
    // Which cells of the ring picture hold anything (ring_cells_with_art), worked out once per
    // run; null when it cannot be decoded (the whole band is drawn then).
    std::shared_ptr<const std::vector<bool>> ring_art(const lf::TextureRef& ring);
    // The ring picture at twice its pixels, smoothly: a software renderer samples turned triangles
    // by the nearest texel, so a ring drawn larger than its picture shows steps at its edges.
    // The picture itself when it cannot be read.
    lf::TextureRef ring_texture(const lf::TextureRef& ring);
    // The preview stream at `file`, kept compressed in memory; null when it cannot be read.
    std::shared_ptr<const lf::AudioStream> preview(const std::filesystem::path& file);

    // Pictures decoded for backdrops so far (each at most once while kept).
    int decode_count() const { return decodes_; }

    // Card pictures (with their softened backgrounds) and sized backdrops are kept within a byte
    // budget: past it, the least recently shown that nothing else holds is let go first, and
    // decoded again when next asked for. One a screen shows is never let go, so a screen's own
    // pictures may exceed it. The renderer keeps a copy of each while it lives.
    static constexpr std::size_t kDefaultBudget = std::size_t(24) << 20;
    void set_budget(std::size_t bytes);
    // Bytes of pixels held now by the budgeted entries.
    std::size_t held_bytes() const;

  private:
    std::map<std::string, lf::TextureRef> pictures_;
    std::map<std::string, lf::TextureRef> backdrops_;
    struct CardPicture {
        lf::TextureRef picture, soft;  // null when it cannot be decoded
        std::uint64_t shown = 0;
    };
    std::map<std::string, CardPicture> card_pictures_;
    std::map<std::uint64_t, std::string> card_backdrops_;  // the shrunk picture's id to its key
    std::size_t budget_ = kDefaultBudget;
    // Lets go of the least recently shown entries nothing else holds until within the budget.
    void trim();
    std::map<std::string, std::shared_ptr<const lf::AudioStream>> previews_;
    std::map<std::string, std::shared_ptr<const std::vector<bool>>> ring_art_;
    std::map<std::string, lf::TextureRef> ring_textures_;
    int decodes_ = 0;
    // A card picture decoded and shrunk, with its softened background.
    struct Made {
        lf::Image picture, soft;
    };
    // Takes a decoded picture (or its failure) into the card pictures.
    void take(const std::string& key, lf::JobResult<Made> made);
    std::map<std::string, lf::Job<Made>> decoding_;

    struct Sized {
        std::uint64_t soft_id = 0;
        int width = 0, height = 0;
        lf::Job<lf::Image> pending;
        lf::TextureRef texture;
        std::uint64_t used = 0;
    };
    static constexpr std::size_t kSizedKept = 3;
    std::vector<Sized> sized_;
    std::uint64_t asks_ = 0;  // stamps of use, for both the sized and the card pictures
};

// The softened background made from a picture's pixels: shrunk to `width` wide by averaging,
// blurred, darkened toward the night colour, with darker edges. Pure, for tests.
lf::Image soften_for_backdrop(const lf::Image& picture, int width);

// `src` shrunk to fit within `width` x `height` by averaging, proportions kept; never enlarged.
// Pure, for tests.
lf::Image shrink_to_fit(const lf::Image& src, int width, int height);

// `src` scaled bilinearly to `width` x `height`, keeping its proportions and cutting what
// overhangs equally on both sides, as a picture covering that area is drawn. Pure, for tests.
lf::Image scale_to_cover(const lf::Image& src, int width, int height);

}  // namespace lanefall
