// Small value types shared by the whole engine: vectors, rectangles, colours, 2D transforms.
#pragma once

#include <algorithm>
#include <cmath>

namespace lf {

struct Vec2 {
    double x = 0.0;
    double y = 0.0;

    constexpr Vec2() = default;
    constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
    // Multiplies component by component, as scaling needs; this is not a dot product.
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Compares exactly, without tolerance, so results of different calculations may differ by
    // rounding.
    constexpr bool operator==(const Vec2&) const = default;
    double length() const { return std::hypot(x, y); }
};

// y grows downward, since bottom() is top() plus the height. The edge tests expect a size that is
// not negative.
struct Rect {
    Vec2 pos;  // top-left corner
    Vec2 size;

    constexpr double left() const { return pos.x; }
    constexpr double top() const { return pos.y; }
    constexpr double right() const { return pos.x + size.x; }
    constexpr double bottom() const { return pos.y + size.y; }
    constexpr bool contains(Vec2 p) const {
        // Left and top edges are inside, right and bottom are not, so a point on the border of two
        // adjoining rectangles belongs to one only. With x from 0 to 10, 0 is in and 10 is out.
        return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom();
    }
    // Touching edges do not count: two notes stacked exactly edge to edge do not overlap.
    constexpr bool intersects(const Rect& o) const {
        // Spans 0 to 10 and 10 to 20 fail on 10 < 10. A rectangle of zero size strictly inside
        // another still counts as intersecting.
        return left() < o.right() && o.left() < right() && top() < o.bottom() && o.top() < bottom();
    }
    constexpr bool operator==(const Rect&) const = default;
};

// Defaults to opaque white, which leaves a colour unchanged under operator*. Channels are not
// clamped.
struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
    // 0xRRGGBB, as the palette is written.
    static constexpr Color hex(unsigned rgb, float alpha = 1.f) {
        // 0xFF8000 gives r = 1, g = 128/255 (about 0.5) and b = 0. Bits above the lower 24 are
        // ignored; alpha comes only from the parameter.
        return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f,
                alpha};
    }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr bool operator==(const Color&) const = default;
};

// t is not clamped: from 0 to 10, a t of 1.5 gives 15.
inline double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
inline Vec2 lerp(Vec2 a, Vec2 b, double t) {
    return a + (b - a) * t;
}
inline Color lerp(Color a, Color b, double t) {
    auto f = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return {f(a.r, b.r), f(a.g, b.g), f(a.b, b.b), f(a.a, b.a)};
}

constexpr double kPi = 3.14159265358979323846;
inline double deg_to_rad(double d) {
    return d * kPi / 180.0;
}

// Affine 2D transform: p' = [a c; b d] p + (tx, ty).
struct Transform2D {
    // The defaults form the identity. The factories below fill the fields by position, so their
    // order must not change.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform2D translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Transform2D scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Transform2D rotation_deg(double deg) {
        const double r = deg_to_rad(deg), cs = std::cos(r), sn = std::sin(r);
        // A positive angle turns the x axis towards the y axis: at 90 degrees (1, 0) goes to (0,
        // 1), which is clockwise on screen with y downward.
        return {cs, sn, -sn, cs, 0, 0};
    }
    // Element transform: translate to position, rotate and scale about the pivot.
    static Transform2D element(Vec2 position, double rotation_degrees, Vec2 scale, Vec2 pivot) {
        // Read from right to left: the pivot moves to the origin, scale and rotation act there,
        // then the result moves out. With position (10, 0), pivot (5, 5) and scale 2, the pivot
        // lands on (15, 5) and the corner (0, 0) on (5, -5).
        return translation(position + pivot) * rotation_deg(rotation_degrees) * scaling(scale) *
               translation(Vec2{-pivot.x, -pivot.y});
    }

    // The right operand acts first: (A * B).apply(p) equals A.apply(B.apply(p)) up to rounding, so
    // swapping operands changes the result.
    Transform2D operator*(const Transform2D& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Transform2D inverse() const {
        const double det = a * d - b * c;
        // A transform flattened by a zero scale has no inverse; the caller gets the identity, with
        // no sign of failure.
        if (det == 0.0) return {};
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset is turned back through the inverted matrix. For scale 2 and offset 10, x = 5
        // maps to 20, and back as 0.5 * 20 - 5 = 5.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    Vec2 origin() const { return {tx, ty}; }
    // Axis-aligned bounds of a transformed rectangle.
    Rect apply(const Rect& r) const {
        const Vec2 p[4] = {apply(r.pos), apply(Vec2{r.right(), r.top()}),
                           apply(Vec2{r.left(), r.bottom()}), apply(Vec2{r.right(), r.bottom()})};
        // Starting from a real corner rather than zero keeps the origin out of the bounds. Taking
        // minimum and maximum also keeps the size non-negative when a rotation or negative scale
        // swaps corners: a 4 by 2 rectangle at the origin turned 90 degrees gives position (-2, 0)
        // and size (2, 4).
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Vec2& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {{x0, y0}, {x1 - x0, y1 - y0}};
    }
};

}  // namespace lf
