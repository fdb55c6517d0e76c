// The three selection screens: the album screen `scene/专辑` with one card per album, and the
// album stages with one song card per song of the album, from the catalogue.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/paths.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/selection/wutai.hpp"

namespace lanefall {

// The album screen: back goes straight to the start screen.
class Library;

class AlbumScreen : public wutai {
  public:
    // `library`, when given, adds the third card: the player's own music.
    AlbumScreen(const Catalogue& catalogue, const lf::Assets& assets, CardMedia& media,
                Library* library = nullptr);

    static constexpr lf::Vec2 kCardSize{520, 292};
    // The files of the album cards' pictures, in card order (empty for a missing one).
    static std::vector<std::filesystem::path> picture_files(const Catalogue& catalogue,
                                                            const lf::Assets& assets,
                                                            const Library* library = nullptr);

  protected:
    void back_action() override;
};

// An album stage: back fades out to the album screen.
class AlbumStage : public card_basic_music {
  public:
    AlbumStage(const Catalogue& catalogue, const lf::Assets& assets, CardMedia& media,
               const std::string& stage);

    const std::string& stage() const { return stage_; }
    // The files of the stage's card pictures, in card order (empty for a missing one).
    static std::vector<std::filesystem::path> picture_files(const Catalogue& catalogue,
                                                            const lf::Assets& assets,
                                                            const std::string& stage);

  protected:
    void back_action() override;

  private:
    std::string stage_;
};

// Each album's colour for its bars: the first album cool, the second warm.
lf::Color album_accent(const Catalogue& catalogue, const std::string& stage);

}  // namespace lanefall
