// Texture bookkeeping and the PNG header check.
#include "engine/canvas/texture.hpp"

#include "engine/canvas/palette.hpp"

#include <algorithm>
#include <fstream>
#include <unordered_map>

namespace lf {

namespace {
// Makes textures from pixels in memory or from PNG files, of which only the first 24 bytes are
// read to learn the size. load_texture shares live textures through a cache of weak pointers and
// throws AssetError for a file it refuses; load_texture_or_placeholder turns that into a plain
// picture. The placeholder and the soft dot are built on first use and then held by a static for
// the rest of the run.
std::uint64_t next_texture_id() {
    static std::uint64_t next = 1;
    return next++;
}

// PNG stores its integers high byte first, so 00 00 01 00 is 256. Each byte is widened before the
// shift, which keeps the top one out of an int's sign bit.
std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}
}  // namespace

// Pixels outside the image are ignored, so callers may draw over the edges.
void Image::set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    auto to8 = [](float v) {
        // The cast truncates, so adding 0.5 rounds to nearest: 0.5 becomes 128. Clamping first
        // keeps the result within a byte.
        return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
    };
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = to8(c.r);
    p[1] = to8(c.g);
    p[2] = to8(c.b);
    p[3] = to8(c.a);
}

Texture::Texture() : id_(next_texture_id()) {}

TextureRef Texture::from_image(Image image) {
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<Texture> t(new Texture());
    t->width_ = image.width;
    t->height_ = image.height;
    t->image_ = std::make_unique<Image>(std::move(image));
    return t;
}

TextureRef load_texture(const std::filesystem::path& file) {
    // Weak entries: a picture stays loaded only while some element shows it.
    static std::unordered_map<std::string, std::weak_ptr<const Texture>> cache;
    // Normalising lets "a/./b.png" and "a/b.png" share one entry. It works on the text of the path
    // and does not consult the disk.
    const std::string key = file.lexically_normal().string();
    if (auto it = cache.find(key); it != cache.end())
        if (auto t = it->second.lock()) return t;

    std::ifstream in(file, std::ios::binary);
    if (!in) throw AssetError(file.string(), "missing asset");
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is checked first, so a short file fails before its bytes are compared. The
    // signature takes bytes 0 to 7 and the chunk type 12 to 15; width and height follow at 16 and
    // 20.
    if (in.gcount() != sizeof head || !std::equal(sig, sig + 8, head) ||
        !std::equal(head + 12, head + 16, "IHDR"))
        throw AssetError(file.string(), "not a PNG image");
    const std::uint32_t w = be32(head + 16), h = be32(head + 20);
    // This limit also makes the casts to int below lossless.
    if (w == 0 || h == 0 || w > 16384 || h > 16384)
        throw AssetError(file.string(), "PNG image of unusable size");

    std::shared_ptr<Texture> t(new Texture());
    t->width_ = static_cast<int>(w);
    t->height_ = static_cast<int>(h);
    t->path_ = file;
    // Stored only once the checks have passed, so a file that failed is read afresh on the next
    // call. An expired entry under the same key is replaced.
    cache[key] = t;
    // Only dead entries go; the cache can stay above 256 while that many textures are in use.
    if (cache.size() > 256)
        std::erase_if(cache, [](const auto& kv) { return kv.second.expired(); });
    return t;
}

Color placeholder_color() {
    return palette::indigo;
}

TextureRef placeholder_texture() {
    static TextureRef plain = [] {
        Image img(16, 9);  // the pictures' own shape, so covering and fitting look as intended
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) img.set(x, y, placeholder_color());
        return Texture::from_image(std::move(img));
    }();
    return plain;
}

TextureRef load_texture_or_placeholder(const std::filesystem::path& file, std::string* error) {
    try {
        return load_texture(file);
    } catch (const AssetError& e) {
        // `error` is written on failure only; after a success it keeps its earlier content.
        if (error) *error = e.what();
        return placeholder_texture();
    }
}

TextureRef soft_dot_texture() {
    static TextureRef dot = [] {
        constexpr int n = 32;
        Image img(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres mapped to -1..1: column 0 lies at -0.96875 and column 31 at
                // 0.96875.
                const double dx = (x + 0.5) / n * 2 - 1, dy = (y + 0.5) / n * 2 - 1;
                const double r = std::sqrt(dx * dx + dy * dy);
                const double a = std::clamp(1.0 - r, 0.0, 1.0);
                // A smoothstep, flat at both ends: 0.25 gives about 0.16 and 0.5 stays 0.5. The
                // corners, beyond radius 1, were clamped to zero.
                img.set(x, y, Color(1, 1, 1, static_cast<float>(a * a * (3 - 2 * a))));
            }
        return Texture::from_image(std::move(img));
    }();
    return dot;
}

}  // namespace lf
