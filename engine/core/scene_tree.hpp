// The scene tree: owns the root, runs one frame in a fixed order, applies queued screen switches.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/input_map.hpp"

namespace lf {

class ScreenRegistry;

// Engine-wide helpers that live as long as the tree (overlap pass, focus handling...).
class TreeService {
  public:
    virtual ~TreeService() = default;
    // Sees each input event before the nodes do.
    virtual void route_input(InputEvent& /*e*/) {}
    // Runs after every fixed step's `fixed_update` pass.
    virtual void after_fixed_step() {}
    // Runs after the nodes' `update` pass, with the frame's seconds.
    virtual void update(double /*dt*/) {}
};

class SceneTree {
  public:
    static constexpr double kFixedStep = 1.0 / 60.0;
    static constexpr int kMaxFixedSteps = 8;
    // A steered frame that asks to resync may run this many (ten seconds' worth).
    static constexpr int kMaxCatchUpSteps = 600;

    // What a clock outside the tree (the music as heard) makes of a frame's time. `resync`: a
    // jump that the fixed steps must follow in this frame, past the usual cap.
    struct FrameSteer {
        double dt = 0.0;
        bool resync = false;
    };

    SceneTree();
    ~SceneTree();
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    Node* root() const { return root_.get(); }

    // --- the frame --------------------------------------------------------------------------
    // One frame of `dt` seconds: input, fixed steps with the overlap pass, updates, deferred
    // calls, deferred destruction, then a pending screen switch (with the deferred calls the new
    // screen queued) and the end of the frame's jobs (JobSystem::frame_ended).
    void step(double dt);
    std::uint64_t frame_count() const { return frames_; }
    std::uint64_t fixed_step_count() const { return fixed_steps_; }
    // Time owed to fixed steps that have not run yet.
    double fixed_backlog() const { return accumulator_; }

    // --- frame time steering ----------------------------------------------------------------
    // Asked at the start of every frame that begins unfrozen, while `owner` lives, for the time
    // the frame carries: the whole tree (fixed steps, updates) then runs on the steered time. A
    // steered frame never drops time: what the cap leaves waits for the next frames, or runs at
    // once when the steer asks to resync. One steer at a time; a new one replaces the old.
    void set_frame_steer(const Node* owner, std::function<FrameSteer(double)> steer);
    void clear_frame_steer(const Node* owner);
    // The frame's time as the loop measured it, before steering.
    double unsteered_dt() const { return raw_dt_; }
    // The frame's time as the tree runs it (steered, or the loop's when nothing steers).
    double frame_dt() const { return frame_dt_; }

    // --- input time -------------------------------------------------------------------------
    // The loop's seconds up to the frame being stepped (between frames: up to the next one), the
    // sum of every earlier frame's unsteered dt. A frame covers [input_clock, + unsteered_dt):
    // the events it delivers happened in that span.
    double input_clock() const { return clock_; }
    // Where in the frame being stepped `e` happened, 0 (its start, also for an event that
    // carries no moment) to 1 (its end).
    double frame_fraction(const InputEvent& e) const;

    // --- input ------------------------------------------------------------------------------
    InputMap& input_map() { return input_map_; }
    // Delivered at the start of the next frame, in arrival order.
    void push_input(InputEvent e);

    // --- freeze flag ------------------------------------------------------------------------
    void set_frozen(bool frozen) { frozen_ = frozen; }
    bool frozen() const { return frozen_; }

    // --- deferred work ----------------------------------------------------------------------
    // Runs at the end of this frame; dropped if `ctx` is destroyed before then.
    void call_deferred(const Node* ctx, std::function<void()> fn);
    void call_deferred(std::function<void()> fn);
    void queue_free(Node* node);
    // Destroys a detached subtree; every handle into it reads as gone before any destructor runs.
    static void destroy(std::unique_ptr<Node> node);
    static void destroy(DetachedNode node) { node.reset(); }

    // --- screens ----------------------------------------------------------------------------
    void set_screen_registry(ScreenRegistry* registry) { registry_ = registry; }
    const ScreenRegistry* screen_registry() const { return registry_; }
    // Lets the screen `id` start its work ahead (a screen about to be switched to); what it
    // prepares waits for its build, and a later preparation or switch elsewhere drops it.
    void prepare_screen(const std::string& id);
    // Queues a switch for the end of the frame; false when no screen has that id.
    bool change_screen(const std::string& id);
    // Switches now (used for the first screen, before any frame).
    bool change_screen_now(const std::string& id);
    Node* current_screen() const { return screen_.get(); }
    const std::string& current_screen_id() const { return screen_id_; }
    // After every switch, with the new screen's id.
    Signal<SceneTree, const std::string&> screen_changed;

    // --- services ---------------------------------------------------------------------------
    template <class T>
    T& service() {
        auto it = services_.find(typeid(T));
        if (it == services_.end()) {
            auto owned = std::make_unique<T>(*this);
            T* raw = owned.get();
            services_.emplace(typeid(T), std::move(owned));
            service_order_.push_back(raw);
            return *raw;
        }
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* find_service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // --- program end ------------------------------------------------------------------------
    void quit() { quit_requested_ = true; }
    // The program is asked to end from outside (the window closes): the current screen hears it
    // first, once, then the tree quits.
    void request_quit();
    bool quit_requested() const { return quit_requested_; }

  private:
    void dispatch_input();
    void fixed_pass();
    void update_pass(double dt);
    void run_deferred();
    void apply_screen_switch();
    // Every node in tree order, as tokens so that destruction during a pass is harmless.
    void collect(std::vector<std::shared_ptr<LifeToken>>& out) const;

    std::map<std::type_index, std::unique_ptr<TreeService>> services_;
    std::vector<TreeService*> service_order_;
    std::unique_ptr<Node> root_;
    InputMap input_map_;
    std::vector<InputEvent> pending_input_;
    bool frozen_ = false;
    double accumulator_ = 0.0;
    double raw_dt_ = 0.0;
    double frame_dt_ = 0.0;
    double clock_ = 0.0;
    std::shared_ptr<LifeToken> steer_owner_;
    std::function<FrameSteer(double)> steer_;
    std::uint64_t frames_ = 0;
    std::uint64_t fixed_steps_ = 0;

    struct Deferred {
        std::shared_ptr<LifeToken> ctx;
        bool bound;
        std::function<void()> fn;
    };
    std::vector<Deferred> deferred_;
    std::vector<std::shared_ptr<LifeToken>> free_queue_;

    ScreenRegistry* registry_ = nullptr;
    Handle<Node> screen_;
    std::string screen_id_;
    std::optional<std::string> pending_screen_;
    bool quit_requested_ = false;

    std::vector<std::shared_ptr<LifeToken>> scratch_;
};

}  // namespace lf
