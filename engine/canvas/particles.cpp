/*
 * Spawns short-lived particles in timed cycles, moves and ages them, and draws them as one batch
 * of textured quads. update() first advances the live ones, then lets spawn_due() release whatever
 * the cycle clock has reached. Starting a cycle spawns at once, without waiting for update(). A
 * one-shot cycle switches emission off by itself, and the finished signal follows when no particle
 * is left.
 */
#include "engine/canvas/particles.hpp"

#include <algorithm>
#include <cmath>

namespace lf {

ParticleEmitter::ParticleEmitter(std::string name) : CanvasItem(std::move(name)) {}

double ParticleEmitter::random01() {
    // The seed is read when the first number is drawn; changing it later does not alter the
    // sequence.
    if (!seeded_) {
        rng_ = seed;
        seeded_ = true;
    }
    // splitmix64: the same numbers on every platform, unlike the standard distributions.
    std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits times 2^-53 give a double in [0, 1); 1 itself never comes out.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

void ParticleEmitter::set_emitting(bool e) {
    if (e == emitting_) return;
    emitting_ = e;
    if (!e) return;
    cycle_time_ = 0.0;
    spawned_ = 0;
    pending_finish_ = one_shot;
    spawn_due();
}

void ParticleEmitter::restart() {
    particles_.clear();
    // Cleared first, or set_emitting(true) would return early while a cycle is running.
    emitting_ = false;
    set_emitting(true);
}

void ParticleEmitter::spawn() {
    const double base = std::atan2(direction.y, direction.x);
    // The order of the random01() calls decides which number goes where, so reordering them
    // changes what a seed produces.
    const double a = base + deg_to_rad(spread_degrees) * (random01() * 2 - 1);
    const double speed = speed_min + (speed_max - speed_min) * random01();
    Particle p;
    p.pos = {emission_extents.x * (random01() * 2 - 1), emission_extents.y * (random01() * 2 - 1)};
    p.vel = Vec2{std::cos(a), std::sin(a)} * speed;
    p.life = lifetime * (0.75 + 0.25 * random01());
    particles_.push_back(p);
}

void ParticleEmitter::spawn_due() {
    if (!emitting_ || amount <= 0) return;
    const double spread = lifetime * (1.0 - std::clamp(explosiveness, 0.0, 1.0));
    // With 16 particles spread over 0.6 s, 0.2 s gives a share of 1/3 and 1 + 5 = 6 due.
    const double share = spread <= 1e-9 ? 1.0 : std::min(cycle_time_ / spread, 1.0);
    // The first particle of a cycle leaves at once, the last when the spread has passed.
    const int due =
        spread <= 1e-9
            ? amount
            : std::min(amount, 1 + static_cast<int>(std::floor(share * (amount - 1) + 1e-9)));
    while (spawned_ < due) {
        spawn();
        ++spawned_;
    }
    if (spawned_ >= amount && one_shot) emitting_ = false;
}

void ParticleEmitter::update(double dt) {
    // Exponential decay damps equally however time is sliced: 1.5 leaves about 22 % after a
    // second.
    const double keep = std::exp(-damping * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.vel = (p.vel + gravity * dt) * keep;
        p.pos += p.vel * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

    if (emitting_) {
        cycle_time_ += dt;
        if (!one_shot && cycle_time_ >= lifetime && lifetime > 0) {
            cycle_time_ = std::fmod(cycle_time_, lifetime);
            spawned_ = 0;
        }
        spawn_due();
    }
    if (pending_finish_ && !emitting_ && particles_.empty()) {
        // Cleared before the signal, so a handler that calls restart() can arm it again.
        pending_finish_ = false;
        finished.emit();
    }
}

void ParticleEmitter::draw(DrawContext& ctx) const {
    if (particles_.empty()) return;
    const TextureRef tex = texture ? texture : soft_dot_texture();
    verts_.clear();
    for (const Particle& p : particles_) {
        const double t = std::clamp(p.age / p.life, 0.0, 1.0);
        const double h = lerp(size_start, size_end, t) / 2;
        const Color c = lerp(color_start, color_end, t);
        const Vec2 q[4] = {p.pos + Vec2{-h, -h}, p.pos + Vec2{h, -h}, p.pos + Vec2{h, h},
                           p.pos + Vec2{-h, h}};
        const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int k : {0, 1, 2, 0, 2, 3}) verts_.push_back({q[k], c, uv[k]});
    }
    ctx.triangles(verts_, tex.get(), blend);
}

}  // namespace lf
