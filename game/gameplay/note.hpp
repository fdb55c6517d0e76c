// The note prefab: falls at a constant speed, carries the body the zones detect, plays its
// "hited" and "easer" animations. A hit note's picture ends on its line with the flash.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/animation.hpp"
#include "engine/canvas/canvas_item.hpp"
#include "engine/core/handle.hpp"
#include "engine/physics/overlap_area.hpp"

namespace lanefall {

class Note : public lf::CanvasItem {
  public:
    static constexpr const char* kBodyGroup = "hited";

    // `look` adds the note's picture as a child; `hit_sound` (given the note, to plan by its
    // moment) and `miss_sound` are played by the animations. Any of them may be empty (tests).
    struct Look {
        std::function<void(lf::CanvasItem&)> build;
        std::function<void(const Note&)> hit_sound;
        std::function<void()> miss_sound;
    };

    explicit Note(const Look& look = {});

    // Units per second, down the screen.
    double speed;
    // The chart entry it was made for (seconds into the recording); < 0 when not from a chart.
    double chart_time = -1.0;
    // Its moment: when it crosses its line on the lanes' clock (the play screen's song clock:
    // its chart entry plus the player's offset). Presses are judged against it.
    double line_time = 0.0;
    // Where in the recording its hit sound belongs, when the hit was known ahead (the demo bot);
    // < 0: the sound plays as soon as it can.
    double sound_at = -1.0;
    // Hit or missed: judged once, never again (a strict press may judge it before its zone).
    bool judged = false;
    lf::Handle<lf::OverlapArea> body;
    lf::Handle<lf::AnimationPlayer> animation_player;

    void hited();
    void easer_audio();
    void _die();

    void fixed_update(double step) override;

    // The note that owns a body, or null for any other area.
    static Note* of_body(lf::OverlapArea* area);

    // Where the picture of a hit note stands, in its parent's units down from the spawn point:
    // it settles on the line and flashes there while the body falls on to the kill zone.
    double shown_y() const;

  private:
    struct Part {
        lf::Handle<lf::CanvasItem> item;
        lf::Vec2 at;
    };
    std::vector<Part> pictures_;  // what the look built: held at the line once hit
    bool hit_ = false;
    double hit_y_ = 0.0;      // where it was hit
    double since_hit_ = 0.0;  // seconds of fixed steps
};

}  // namespace lanefall
