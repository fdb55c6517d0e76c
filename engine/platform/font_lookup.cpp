/*
 * Asks fontconfig for a ranked list of installed fonts and returns the first that passes the
 * checks here. The pattern only steers the ranking, so the loop tests each candidate itself for
 * coverage, a file, scalability and spacing. The fontconfig objects sit in unique_ptr guards, so
 * an early return frees them, and the strings are copied into the result before that happens.
 */
#include "engine/platform/font_lookup.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace lf {

namespace {
// Characters the game's own texts use: the Chinese labels and their punctuation.
constexpr FcChar32 kRequired[] = {0x4E2D, 0x6587, 0xFF0C, 0x201C, 0x201D, 0x3002,
                                  0x8FDE, 0x51FB, 0x5F97, 0x5206, 0xFF1A};
}  // namespace

std::optional<FontFile> find_cjk_font() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return std::nullopt;
    // This configuration is a separate one, not fontconfig's current default, so it is destroyed
    // here.
    std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config_guard(config, FcConfigDestroy);

    FcCharSet* wanted = FcCharSetCreate();
    std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> wanted_guard(wanted, FcCharSetDestroy);
    for (FcChar32 c : kRequired) FcCharSetAddChar(wanted, c);

    FcPattern* pat = FcPatternCreate();
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pat_guard(pat, FcPatternDestroy);
    FcPatternAddCharSet(pat, FC_CHARSET, wanted);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcPatternAddInteger(pat, FC_SPACING, FC_PROPORTIONAL);
    // Both substitutions must come before the sort: the first applies the configuration's rules,
    // the second fills in what the pattern leaves unset.
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);

    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(config, pat, FcTrue, nullptr, &result);
    if (!set) return std::nullopt;
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> set_guard(set, FcFontSetDestroy);

    // The best match that really holds every character: a sort ranks, it does not filter.
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        // `has`, `file` and later `family` point into the font's pattern, so they are not freed
        // here.
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        FcBool scalable = FcFalse;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch) continue;
        if (!FcCharSetIsSubset(wanted, has)) continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        // Only an explicit false rejects the font; one that does not state the property passes.
        if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
            continue;
        // A font that states no spacing counts as proportional.
        int spacing = FC_PROPORTIONAL;
        if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch &&
            spacing == FC_MONO)
            continue;
        FontFile out;
        out.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(font, FC_INDEX, 0, &out.index);
        FcChar8* family = nullptr;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
            out.family = reinterpret_cast<const char*>(family);
        return out;
    }
    return std::nullopt;
}

}  // namespace lf
