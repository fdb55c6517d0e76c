// The transition layer: fades the screen out before a switch and uncovers the new screen.
#pragma once

#include <string>

#include "engine/anim/animation.hpp"
#include "engine/canvas/canvas_item.hpp"

namespace lanefall {

// A global service above every screen and overlay, exempt from the freeze flag so that a play
// screen frozen behind its countdown is still uncovered.
class ZhuanchangWorld : public lf::Node {
  public:
    static constexpr const char* kName = "ZhuanchangWorld";
    static constexpr int kLayer = 1000;
    static constexpr double kFadeSeconds = 0.4;

    enum class State { Clear, Covering, Covered, Uncovering };

    ZhuanchangWorld();

    // Target of the pending fade-out; each request replaces it.
    std::string path;
    lf::AnimationPlayer* zhuanchang_anima = nullptr;

    // Stores the target, then starts the fade-out (a running one goes on where it stands).
    void play_bleak(const std::string& screen_id);
    // Switches to `path`; called by "become_black" at its last moment only.
    void change_scene();
    // Starts the reveal; every screen reached through the fade-out asks for it on entry.
    void play_show();

    State state() const;
    // The service in the tree `any` belongs to; null when there is none.
    static ZhuanchangWorld* of(const lf::Node* any);
    // How much of the screen is covered, 0 (clear) to 1.
    double cover() const;
    lf::CanvasItem* cover_element() const { return cover_; }

  private:
    void set_cover(double amount);

    lf::CanvasLayer* layer_ = nullptr;
    lf::CanvasItem* cover_ = nullptr;
};

}  // namespace lanefall
