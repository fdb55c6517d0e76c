// Materials: drawing defined in code, driven by named real parameters such as `progress`.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/canvas/draw_list.hpp"

namespace lf {

class Material {
  public:
    virtual ~Material() = default;

    // The parameter most effects animate; 0 until set.
    double progress() const { return param("progress"); }
    void set_progress(double p) { set_param("progress", p); }

    double param(std::string_view name, double fallback = 0.0) const {
        auto it = params_.find(name);
        return it == params_.end() ? fallback : it->second;
    }
    void set_param(std::string_view name, double value) { params_[std::string(name)] = value; }

    // Draws the material over `rect` (local coordinates); `color` is the element's colour.
    virtual void draw(DrawContext& ctx, const Rect& rect, Color color) const = 0;

  private:
    std::map<std::string, double, std::less<>> params_;
};

// A material whose drawing is a function, for effects written where they are used.
class ShaderMaterial : public Material {
  public:
    using Shader = std::function<void(const ShaderMaterial&, DrawContext&, const Rect&, Color)>;
    explicit ShaderMaterial(Shader shader) : shader_(std::move(shader)) {}
    void draw(DrawContext& ctx, const Rect& rect, Color color) const override {
        if (shader_) shader_(*this, ctx, rect, color);
    }

  private:
    Shader shader_;
};

}  // namespace lf
