// The one signal type: anyone connects, only the owner emits; connections end when the receiver
// or the emitter is destroyed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.hpp"

namespace lf {

// Lets a caller end one connection early. Copies share the connection.
class Connection {
  public:
    Connection() = default;
    explicit Connection(std::shared_ptr<bool> active) : active_(std::move(active)) {}
    void disconnect() {
        if (active_) *active_ = false;
    }
    bool connected() const { return active_ && *active_; }

  private:
    std::shared_ptr<bool> active_;
};

// `Owner` is the class that declares the signal: only its own code may emit, so no one else can
// make a button report a press it never had. Classes that must report for it (the interface
// manager for focus, the overlap pass) go through a private function of the owner.
template <class Owner, class... Args>
class Signal {
  public:
    // A signal of an owner that is no node emits for as long as it exists.
    Signal() = default;
    // A node's signal goes quiet as soon as the node's teardown begins.
    explicit Signal(const Node* owner) : owner_(life_token_of(owner)) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() { *alive_ = false; }

    // Lives as long as the signal.
    Connection connect(std::function<void(Args...)> fn) {
        return add(false, nullptr, std::move(fn));
    }

    // Ends when `receiver` is destroyed: the callback can never reach a dead node.
    Connection connect(const Node* receiver, std::function<void(Args...)> fn) {
        return add(true, life_token_of(receiver), std::move(fn));
    }

    template <class R>
    Connection connect(R* receiver, void (R::*method)(Args...)) {
        return add(true, life_token_of(receiver),
                   [receiver, method](Args... a) { (receiver->*method)(a...); });
    }

    std::size_t connection_count() const {
        std::size_t n = 0;
        for (const auto& s : slots_) n += s->usable() ? 1 : 0;
        return n;
    }

  private:
    friend Owner;

    void emit(Args... args) {
        if (owner_ && !owner_->node) return;
        auto alive = alive_;
        const std::size_t n = slots_.size();
        ++emitting_;
        for (std::size_t i = 0; i < n && *alive; ++i) {
            std::shared_ptr<Slot> slot = slots_[i];
            if (!slot->usable()) continue;
            slot->fn(args...);
            if (owner_ && !owner_->node) break;
        }
        if (!*alive) return;
        if (--emitting_ == 0) compact();
    }

    struct Slot {
        std::function<void(Args...)> fn;
        std::shared_ptr<LifeToken> receiver;  // null when bound to no node
        bool bound = false;
        std::shared_ptr<bool> active = std::make_shared<bool>(true);
        bool usable() const { return *active && (!bound || (receiver && receiver->node)); }
    };

    Connection add(bool bound, std::shared_ptr<LifeToken> receiver,
                   std::function<void(Args...)> fn) {
        auto slot = std::make_shared<Slot>();
        slot->bound = bound;
        slot->receiver = std::move(receiver);
        slot->fn = std::move(fn);
        Connection c(slot->active);
        if (emitting_ == 0) compact();
        slots_.push_back(std::move(slot));
        return c;
    }

    void compact() {
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->usable(); });
    }

    std::shared_ptr<LifeToken> owner_;
    std::vector<std::shared_ptr<Slot>> slots_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    int emitting_ = 0;
};

}  // namespace lf
