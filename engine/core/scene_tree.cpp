#include "engine/core/scene_tree.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/core/screen_registry.hpp"
#include "engine/jobs/jobs.hpp"
#include "engine/log/log.hpp"

namespace lf {

SceneTree::SceneTree() : root_(std::make_unique<Node>("root")) {
    input_map_ = InputMap::with_interface_actions();
    root_->enter_tree(this);
    root_->run_enter();
}

SceneTree::~SceneTree() {
    destroy(std::move(root_));
}

void SceneTree::destroy(std::unique_ptr<Node> node) {
    if (!node) return;
    node->mark_dead();
    node.reset();
}

void SceneTree::push_input(InputEvent e) {
    input_map_.resolve(e);
    pending_input_.push_back(std::move(e));
}

void SceneTree::collect(std::vector<std::shared_ptr<LifeToken>>& out) const {
    out.clear();
    walk(root_.get(), [&out](Node* n) { out.push_back(n->life_token()); });
}

void SceneTree::request_quit() {
    if (quit_requested_) return;
    if (Node* screen = current_screen()) screen->on_quit_request();
    quit_requested_ = true;
}

void SceneTree::set_frame_steer(const Node* owner, std::function<FrameSteer(double)> steer) {
    steer_owner_ = life_token_of(owner);
    steer_ = std::move(steer);
}

void SceneTree::clear_frame_steer(const Node* owner) {
    if (steer_owner_ && steer_owner_ == life_token_of(owner)) {
        steer_owner_.reset();
        steer_ = nullptr;
    }
}

void SceneTree::step(double dt) {
    if (dt < 0) dt = 0;
    raw_dt_ = dt;
    ++frames_;
    bool steered = false, resync = false;
    if (steer_ && !(steer_owner_ && steer_owner_->node)) {
        steer_owner_.reset();
        steer_ = nullptr;
    }
    if (steer_ && !frozen_) {
        const FrameSteer s = steer_(dt);
        dt = s.dt > 0 ? s.dt : 0.0;
        steered = true;
        resync = s.resync;
    }
    frame_dt_ = dt;
    dispatch_input();

    accumulator_ += dt;
    int steps = 0;
    const int cap = resync ? kMaxCatchUpSteps : kMaxFixedSteps;
    while (accumulator_ + 1e-9 >= kFixedStep && steps < cap) {
        accumulator_ -= kFixedStep;
        ++steps;
        fixed_pass();
    }
    // A frame longer than the step budget drops the rest instead of spiralling, unless a clock
    // steers the frames: then the notes must not fall behind it, and the steer resyncs.
    if (!steered && steps == kMaxFixedSteps && accumulator_ > kFixedStep) accumulator_ = 0.0;

    update_pass(dt);
    run_deferred();

    auto queued = std::move(free_queue_);
    free_queue_.clear();
    for (auto& token : queued) {
        Node* n = token->node;
        if (!n || !n->parent()) continue;
        destroy(n->parent()->remove_child(n));
    }
    apply_screen_switch();
    // Runs stepped by a fixed time finish their background work here, so every run sees it at
    // the same frame.
    if (JobSystem* jobs = JobSystem::current()) jobs->frame_ended();
    clock_ += raw_dt_;
}

double SceneTree::frame_fraction(const InputEvent& e) const {
    if (e.time < 0 || raw_dt_ <= 0) return 0.0;
    return std::clamp((e.time - clock_) / raw_dt_, 0.0, 1.0);
}

void SceneTree::dispatch_input() {
    auto events = std::move(pending_input_);
    pending_input_.clear();
    for (InputEvent& e : events) {
        // Index loops over the services: one may be created while another runs.
        for (std::size_t i = 0; i < service_order_.size() && !e.handled; ++i)
            service_order_[i]->route_input(e);
        if (e.handled) continue;
        // Topmost first: later siblings draw over earlier ones, so they hear the event first.
        collect(scratch_);
        auto nodes = std::move(scratch_);
        for (auto it = nodes.rbegin(); it != nodes.rend() && !e.handled; ++it) {
            Node* n = (*it)->node;
            if (n && n->is_inside_tree() && !n->is_frozen()) n->input(e);
        }
        scratch_ = std::move(nodes);
    }
}

void SceneTree::fixed_pass() {
    ++fixed_steps_;
    collect(scratch_);
    auto nodes = std::move(scratch_);
    for (auto& t : nodes) {
        Node* n = t->node;
        if (n && n->is_inside_tree() && !n->is_frozen()) n->fixed_update(kFixedStep);
    }
    scratch_ = std::move(nodes);
    for (std::size_t i = 0; i < service_order_.size(); ++i) service_order_[i]->after_fixed_step();
}

void SceneTree::update_pass(double dt) {
    collect(scratch_);
    auto nodes = std::move(scratch_);
    for (auto& t : nodes) {
        Node* n = t->node;
        if (n && n->is_inside_tree() && !n->is_frozen()) n->update(dt);
    }
    scratch_ = std::move(nodes);
    for (std::size_t i = 0; i < service_order_.size(); ++i) service_order_[i]->update(dt);
}

void SceneTree::call_deferred(const Node* ctx, std::function<void()> fn) {
    deferred_.push_back({life_token_of(ctx), true, std::move(fn)});
}

void SceneTree::call_deferred(std::function<void()> fn) {
    deferred_.push_back({nullptr, false, std::move(fn)});
}

void SceneTree::run_deferred() {
    // Calls queued by deferred calls run in the same frame; the bound keeps a runaway chain finite.
    for (int round = 0; round < 16 && !deferred_.empty(); ++round) {
        auto calls = std::move(deferred_);
        deferred_.clear();
        for (auto& d : calls) {
            if (d.bound && !(d.ctx && d.ctx->node)) continue;
            d.fn();
        }
    }
}

void SceneTree::queue_free(Node* node) {
    if (node) free_queue_.push_back(node->life_token());
}

bool SceneTree::change_screen(const std::string& id) {
    if (!registry_ || !registry_->contains(id)) {
        log_error("no screen with id \"%s\"", id.c_str());
        return false;
    }
    pending_screen_ = id;
    return true;
}

void SceneTree::prepare_screen(const std::string& id) {
    if (registry_) registry_->prepare(id, *this);
}

bool SceneTree::change_screen_now(const std::string& id) {
    if (!change_screen(id)) return false;
    apply_screen_switch();
    return true;
}

void SceneTree::apply_screen_switch() {
    if (!pending_screen_) return;
    const std::string id = std::move(*pending_screen_);
    pending_screen_.reset();
    if (Node* old = screen_.get()) destroy(old->parent()->remove_child(old));
    screen_.reset();
    std::unique_ptr<Node> built = registry_->build(id);
    if (!built) return;
    screen_id_ = id;
    screen_ = root_->add_child(std::move(built))->handle();
    screen_changed.emit(screen_id_);
    // The new screen was built after this frame's deferred calls: its own run now, so what it
    // queued on entry (a button's pivot) is done before the next frame's input.
    run_deferred();
}

}  // namespace lf
