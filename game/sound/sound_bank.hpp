// Short sounds of the content folder, decoded once per run and shared by every screen.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/audio/audio_stream.hpp"

namespace lanefall {

class SoundBank {
  public:
    explicit SoundBank(std::filesystem::path content_root) : root_(std::move(content_root)) {}

    const std::filesystem::path& root() const { return root_; }
    // The decoded sound at `relative`, or null when it is missing or broken (reported once).
    // Safe from any thread: a screen's preparation decodes its sounds on a worker.
    std::shared_ptr<const lf::AudioStream> get(const std::string& relative) const;

  private:
    std::filesystem::path root_;
    mutable std::mutex mutex_;  // held while decoding, so a sound is decoded once
    mutable std::map<std::string, std::shared_ptr<const lf::AudioStream>> cache_;
};

}  // namespace lanefall
