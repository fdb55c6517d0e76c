/*
 * Picks the folders the program reads from and writes to, and turns relative asset names into
 * checked full paths. An unusable data folder or assets flag raises PathError, and a bad or
 * missing asset raises AssetError, except that loading a texture catches the latter and
 * substitutes a placeholder. Asset names are checked as normalised text before the disk is
 * consulted.
 */
#include "engine/platform/paths.hpp"

#include "engine/log/log.hpp"

#include <SDL.h>

#include <system_error>

#include "engine/log/log.hpp"

namespace lf {

namespace fs = std::filesystem;

fs::path executable_dir() {
    // SDL hands over ownership of the string, so it is copied into a path before being freed.
    // Failing that, Linux's /proc link to the running binary is tried, then the current directory.
    if (char* base = SDL_GetBasePath()) {
        fs::path p(base);
        SDL_free(base);
        return p;
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

fs::path user_data_dir(const std::string& override_dir) {
    fs::path dir;
    if (!override_dir.empty()) {
        dir = override_dir;
    } else {
        char* pref = SDL_GetPrefPath("", program_name().c_str());
        if (!pref) throw PathError(std::string("no per-user data folder: ") + SDL_GetError());
        dir = pref;
        SDL_free(pref);
    }
    std::error_code ec;
    // A link to nothing (a drive not mounted, a folder moved): named as such, never followed by
    // making folders where it points.
    if (fs::is_symlink(fs::symlink_status(dir, ec)) && !fs::exists(fs::status(dir, ec)))
        throw PathError("cannot use data folder " + dir.string() + ": it is a link to " +
                        fs::read_symlink(dir, ec).string() + ", which does not exist");
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir))
        throw PathError("cannot use data folder " + dir.string() + ": " +
                        (ec ? ec.message() : std::string("not a folder")));
    // Made absolute so that a later change of current directory does not move it: with `/work`
    // current, `saves/../data` becomes `/work/data`.
    return fs::absolute(dir, ec).lexically_normal();
}

fs::path Assets::resolve_root(const std::string& flag_dir, const fs::path& build_content_dir,
                              const fs::path& exe_dir) {
    std::error_code ec;
    if (!flag_dir.empty()) {
        if (!fs::is_directory(flag_dir, ec))
            throw PathError("assets folder not found: " + flag_dir);
        return fs::absolute(flag_dir, ec).lexically_normal();
    }
    // An installed game reads its own copy even while the tree it was built in still exists.
    const fs::path installed = (exe_dir / ".." / "share" / program_name()).lexically_normal();
    if (fs::is_regular_file(installed / "catalogue.json", ec)) return installed;
    if (!build_content_dir.empty() && fs::is_directory(build_content_dir, ec))
        return build_content_dir;
    return installed;
}

fs::path Assets::path(std::string_view relative) const {
    // Normalising first exposes climbs hidden in the middle: `images/../../x` becomes `../x` and
    // is refused, while `a/../b.png` becomes `b.png` and passes. The empty test must precede the
    // last one, which dereferences `rel.begin()`.
    const fs::path rel = fs::path(relative).lexically_normal();
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..")
        throw AssetError(std::string(relative), "asset name outside the assets folder");
    const fs::path full = root_ / rel;
    std::error_code ec;
    const auto st = fs::status(full, ec);
    if (fs::exists(st) && !fs::is_regular_file(st))
        throw AssetError(full.string(), "not a regular file");
    if (!fs::is_regular_file(st))
        throw AssetError(full.string(), fs::is_directory(root_, ec)
                                            ? "missing asset"
                                            : "missing asset (no assets folder)");
    return full;
}

TextureRef Assets::texture(std::string_view relative) const {
    std::string error;
    try {
        // Success needs an empty `error`; otherwise the returned picture is dropped and control
        // falls through to the log line, as it does after a caught AssetError.
        if (TextureRef t = load_texture_or_placeholder(path(relative), &error); error.empty())
            return t;
    } catch (const AssetError& e) {
        error = e.what();
    }
    log_error("%s; showing a plain picture instead", error.c_str());
    return placeholder_texture();
}

bool Assets::exists(std::string_view relative) const {
    const fs::path rel = fs::path(relative).lexically_normal();
    if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return false;
    std::error_code ec;
    // With `ec`, a failed lookup counts as absent instead of throwing.
    return fs::is_regular_file(root_ / rel, ec);
}

}  // namespace lf
