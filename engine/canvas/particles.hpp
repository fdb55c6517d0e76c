// Particle emitters: a burst (one shot) or a steady stream, stopped and restarted at will.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/texture.hpp"
#include "engine/core/signal.hpp"

namespace lf {

class ParticleEmitter : public CanvasItem {
  public:
    explicit ParticleEmitter(std::string name = "Particles");

    // --- how particles are born and move ---------------------------------------------------------
    int amount = 16;             // particles per cycle
    double lifetime = 0.6;       // seconds each particle lives; also the length of a cycle
    bool one_shot = true;        // one cycle per restart, else cycles repeat while emitting
    double explosiveness = 1.0;  // 1 emits a cycle at once; 0 spreads it over the lifetime
    Vec2 direction{0.0, -1.0};
    double spread_degrees = 180.0;  // either side of `direction`
    double speed_min = 120.0, speed_max = 320.0;
    Vec2 gravity{0.0, 500.0};
    double damping = 1.5;   // share of speed lost per second
    Vec2 emission_extents;  // particles start anywhere in +-extents around the origin
    double size_start = 12.0, size_end = 2.0;
    Color color_start{1, 1, 1, 1};
    Color color_end{1, 1, 1, 0};
    TextureRef texture;  // the soft dot when null
    BlendMode blend = BlendMode::Add;
    std::uint64_t seed = 0x5EED;  // the same seed gives the same particles

    // --- control -------------------------------------------------------------------------------
    // Drops the live particles and starts a new cycle now.
    void restart();
    // No new particles; the live ones run out their lives.
    void stop() { emitting_ = false; }
    // Removes every live particle at once.
    void clear() { particles_.clear(); }
    bool emitting() const { return emitting_; }
    void set_emitting(bool e);
    std::size_t alive_count() const { return particles_.size(); }

    // A one-shot cycle has emitted everything and its last particle has died.
    Signal<ParticleEmitter> finished{this};

    void update(double dt) override;
    void draw(DrawContext& ctx) const override;

  private:
    struct Particle {
        Vec2 pos, vel;
        double age = 0, life = 1;
    };
    void spawn_due();
    void spawn();
    double random01();

    std::vector<Particle> particles_;
    bool emitting_ = false;
    double cycle_time_ = 0.0;
    int spawned_ = 0;
    bool pending_finish_ = false;
    std::uint64_t rng_ = 0;
    bool seeded_ = false;  // the sequence runs on across restarts, so bursts differ
    mutable std::vector<Vertex2D> verts_;
};

}  // namespace lf
