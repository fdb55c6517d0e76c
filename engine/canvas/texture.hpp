// Images the canvas draws: PNG files (decoded by the renderer when first drawn) or pixels made in
// code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/math.hpp"

namespace lf {

// A content file that is missing or unreadable; the message names the file.
class AssetError : public std::runtime_error {
  public:
    AssetError(const std::string& file, const std::string& why)
        : std::runtime_error(why + ": " + file), file_(file) {}
    const std::string& file() const { return file_; }

  private:
    std::string file_;
};

// Straight-alpha RGBA, 8 bits a channel, rows top to bottom.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
    void set(int x, int y, Color c);
};

class Texture : public std::enable_shared_from_this<Texture> {
  public:
    // Renderers key their copies by id, never by address, so a reused address cannot alias.
    std::uint64_t id() const { return id_; }
    Vec2 size() const { return {static_cast<double>(width_), static_cast<double>(height_)}; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The file for file textures; empty for generated ones.
    const std::filesystem::path& path() const { return path_; }
    // The pixels of generated textures; null for file textures.
    const Image* image() const { return image_.get(); }

    static std::shared_ptr<const Texture> from_image(Image image);

  private:
    friend std::shared_ptr<const Texture> load_texture(const std::filesystem::path& file);
    Texture();

    std::uint64_t id_;
    int width_ = 0;
    int height_ = 0;
    std::filesystem::path path_;
    std::unique_ptr<Image> image_;
};

using TextureRef = std::shared_ptr<const Texture>;

// A PNG file, shared while anyone holds it. Only the header is read here, so building a screen on
// the null backends costs no decoding. Throws AssetError when the file is missing or not a PNG.
TextureRef load_texture(const std::filesystem::path& file);

// A plain, quiet picture to show where one could not be read: it never ends the game.
TextureRef placeholder_texture();
// load_texture, or the placeholder (with the reason in `error`) when the file cannot be used.
TextureRef load_texture_or_placeholder(const std::filesystem::path& file,
                                       std::string* error = nullptr);
// The placeholder's colour, also drawn by renderers for a picture that fails to decode.
Color placeholder_color();

// A small round dot with a soft edge: the default particle.
TextureRef soft_dot_texture();

}  // namespace lf
