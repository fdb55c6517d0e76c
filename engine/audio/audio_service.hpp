// The scene tree's link to the audio engine: hands the engine to players and keeps them in step
// with the tree's freeze flag once per frame.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_engine.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/scene_tree.hpp"

namespace lf {

class StreamPlayer;

class AudioService final : public TreeService {
  public:
    explicit AudioService(SceneTree& tree) : tree_(tree) {}

    // The program's audio for this tree on `device`; none (`--mute`) is silence that keeps time
    // with the frames. Call before anything plays; the engine lives as long as the tree, so the
    // tree must go before SDL_Quit.
    const std::shared_ptr<AudioEngine>& start(std::unique_ptr<AudioDevice> device,
                                              AudioEngineOptions options = {}) {
        engine_ = std::make_shared<AudioEngine>(std::move(device), BusLayout::standard(), options);
        return engine_;
    }
    // Uses `engine` from now on (tests attach one on a device they pull by hand).
    void attach(std::shared_ptr<AudioEngine> engine) { engine_ = std::move(engine); }
    // The attached engine; without one, a muted engine (null device following the frames) is
    // made on first use, so trees in tests behave like the real game with `--mute`.
    const std::shared_ptr<AudioEngine>& engine();
    bool has_engine() const { return engine_ != nullptr; }

    // Players report themselves when they start; the service checks them every frame.
    void track(StreamPlayer* player);

    void update(double dt) override;

    // The service of the tree `node` is in; null outside a tree.
    static AudioService* of(const Node* node);

  private:
    SceneTree& tree_;
    std::shared_ptr<AudioEngine> engine_;
    std::vector<Handle<StreamPlayer>> players_;
};

}  // namespace lf
