/*
 * Turns the raw bytes of a gettext catalogue into a map from original to translated text. The
 * magic number settles the byte order, the header gives the entry count and the places of two
 * parallel tables, and each table row gives a text's length and offset. One bad row refuses the
 * whole catalogue. Texts are copied into the map, so it outlives the input bytes.
 */
#include "game/lang/mo_file.hpp"

#include <cstdint>

namespace lanefall {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

std::uint32_t swap32(std::uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

}  // namespace

std::optional<TextTable> parse_mo(std::string_view bytes) {
    if (bytes.size() < 28) return std::nullopt;
    // Assembles the word lowest byte first whatever the host's own order. It checks no bounds
    // itself; the size test above covers the magic, and word() covers the rest.
    auto raw = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        return v;
    };
    const std::uint32_t magic = raw(0);
    if (magic != kMagic && magic != kMagicSwapped) return std::nullopt;
    const bool swapped = magic == kMagicSwapped;
    auto word = [&](std::size_t at) -> std::optional<std::uint32_t> {
        // Compares by subtracting from the size, as adding to an offset taken from the file could
        // wrap round.
        if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
        const std::uint32_t v = raw(at);
        return swapped ? swap32(v) : v;
    };
    const auto count = word(8), originals = word(12), translations = word(16);
    if (!count || !originals || !translations) return std::nullopt;
    // Each entry takes 8 bytes in both tables; more entries than that cannot fit.
    if (*count > bytes.size() / 16) return std::nullopt;
    auto text = [&](std::size_t table, std::uint32_t i) -> std::optional<std::string_view> {
        const auto len = word(table + 8ull * i), off = word(table + 8ull * i + 4);
        if (!len || !off || *off > bytes.size() || bytes.size() - *off < *len) return std::nullopt;
        return bytes.substr(*off, *len);
    };
    TextTable out;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto o = text(*originals, i), t = text(*translations, i);
        if (!o || !t) return std::nullopt;
        // The cut at the NUL below turns "file\0files" into "file". When two originals end up the
        // same, emplace keeps the first.
        if (o->empty() || t->empty()) continue;
        // Plural forms: the singular of each, up to the NUL between forms.
        out.emplace(std::string(o->substr(0, o->find('\0'))),
                    std::string(t->substr(0, t->find('\0'))));
    }
    return out;
}

}  // namespace lanefall
