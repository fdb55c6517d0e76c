// Screen ids to the factories that build them. Ids are matched exactly: no trimming, no folding.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.hpp"

namespace lf {

class ScreenRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Node>()>;

    void add(const std::string& id, Factory factory) { factories_[id] = std::move(factory); }
    bool contains(const std::string& id) const { return factories_.count(id) != 0; }
    std::unique_ptr<Node> build(const std::string& id) const {
        auto it = factories_.find(id);
        return it == factories_.end() ? nullptr : it->second();
    }
    std::vector<std::string> ids() const {
        std::vector<std::string> out;
        for (const auto& [id, f] : factories_) out.push_back(id);
        return out;
    }

  private:
    std::map<std::string, Factory> factories_;
};

}  // namespace lf
