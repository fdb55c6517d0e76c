// Screen ids to the factories that build them. Ids are matched exactly: no trimming, no folding.
// An id is registered once: a second registration throws, so no route silently replaces another.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/node.hpp"

namespace lf {

class SceneTree;

class ScreenRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Node>()>;
    // Work a screen can start before it is built, e.g. while the screen before it fades out.
    template <class T>
    using Prepare = std::function<std::shared_ptr<T>(const SceneTree&)>;
    // Builds the screen from what its preparation made; null when it was not prepared.
    template <class T>
    using PreparedFactory = std::function<std::unique_ptr<Node>(std::shared_ptr<T>)>;

    void add(const std::string& id, Factory factory) {
        claim(id) = Route{{}, [f = std::move(factory)](std::shared_ptr<void>) { return f(); }};
    }
    template <class T>
    void add(const std::string& id, Prepare<T> prepare, PreparedFactory<T> factory) {
        claim(id) = Route{[p = std::move(prepare)](const SceneTree& tree) -> std::shared_ptr<void> {
                              return p(tree);
                          },
                          [f = std::move(factory)](std::shared_ptr<void> made) {
                              return f(std::static_pointer_cast<T>(std::move(made)));
                          }};
    }

    // Screens that come and go while the program runs (made from files found meanwhile): asked
    // for any id the table does not hold, it gives the factory, or null when there is no such
    // screen now. Such screens have no preparation.
    using Resolver = std::function<Factory(const std::string& id)>;
    void set_resolver(Resolver r) { resolver_ = std::move(r); }

    bool contains(const std::string& id) const {
        return routes_.count(id) != 0 || (resolver_ && resolver_(id));
    }

    // Runs the route's preparation for `id` and keeps what it made for the next build. Only
    // one is kept: a preparation for another id is dropped; one for the same id stays.
    void prepare(const std::string& id, const SceneTree& tree) {
        if (prepared_ && prepared_id_ == id) return;
        prepared_.reset();
        prepared_id_ = id;
        auto it = routes_.find(id);
        if (it != routes_.end() && it->second.prepare) prepared_ = it->second.prepare(tree);
    }
    // Whether a preparation for `id` waits for its build.
    bool prepared(const std::string& id) const { return prepared_ && prepared_id_ == id; }

    // Builds `id`, handing it its preparation; a preparation for another id is dropped.
    std::unique_ptr<Node> build(const std::string& id) {
        std::shared_ptr<void> made;
        if (prepared_id_ == id) made = std::move(prepared_);
        prepared_.reset();
        prepared_id_.clear();
        auto it = routes_.find(id);
        if (it != routes_.end()) return it->second.build(std::move(made));
        if (resolver_)
            if (Factory f = resolver_(id)) return f();
        return nullptr;
    }

    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& [id, r] : routes_) out.push_back(id);
        return out;
    }

  private:
    struct Route {
        std::function<std::shared_ptr<void>(const SceneTree&)> prepare;
        std::function<std::unique_ptr<Node>(std::shared_ptr<void>)> build;
    };
    Route& claim(const std::string& id) {
        auto [it, fresh] = routes_.try_emplace(id);
        if (!fresh) throw std::logic_error("screen id registered twice: \"" + id + "\"");
        return it->second;
    }
    std::map<std::string, Route> routes_;
    Resolver resolver_;
    std::string prepared_id_;
    std::shared_ptr<void> prepared_;
};

}  // namespace lf
