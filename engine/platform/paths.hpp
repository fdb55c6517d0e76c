// Where the game's files live: the assets root it reads and the per-user data folder it writes.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/texture.hpp"

namespace lf {

// A folder the game cannot use; the message says which and why.
class PathError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The running program's folder.
std::filesystem::path executable_dir();

// `override_dir` when given, else SDL's per-user folder for the game; created when missing.
// Throws PathError when it cannot be created.
std::filesystem::path user_data_dir(const std::string& override_dir);

// Content files by relative name ("images/start_1.png") under one root.
class Assets {
  public:
    Assets() = default;
    explicit Assets(std::filesystem::path root) : root_(std::move(root)) {}

    // `--assets DIR` when given (it must exist, else PathError); else the installed
    // `<exe dir>/../share/<program name>` when it holds a catalogue; else the build tree's content
    // folder when it exists, so a program run from the build tree finds what the build made;
    // else the installed folder (whose absence is then reported as a missing file).
    static std::filesystem::path resolve_root(const std::string& flag_dir,
                                              const std::filesystem::path& build_content_dir,
                                              const std::filesystem::path& exe_dir);

    const std::filesystem::path& root() const { return root_; }
    // The file's full path; AssetError naming the file when it is missing or would lie outside
    // the root ("../x" and absolute names are refused).
    std::filesystem::path path(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    // A PNG under the root; a plain placeholder, with the fault logged, when it is missing or not
    // a PNG, so a picture that went bad during the run never ends the game.
    TextureRef texture(std::string_view relative) const;

  private:
    std::filesystem::path root_;
};

}  // namespace lf
