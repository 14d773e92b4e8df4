#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/image/frame.h"

namespace qf::image {

// Pictures live in canvas coordinates: pixels, origin at the lower left, y up.
// Records measure positions from the top left; callers convert when drawing.

struct IntRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }
    int top() const { return y + h; }
    IntRect intersected(const IntRect& o) const {
        int x1 = std::max(x, o.x), y1 = std::max(y, o.y);
        int x2 = std::min(right(), o.right()), y2 = std::min(top(), o.top());
        if (x2 <= x1 || y2 <= y1) return {};
        return {x1, y1, x2 - x1, y2 - y1};
    }
    IntRect united(const IntRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        int x1 = std::min(x, o.x), y1 = std::min(y, o.y);
        return {x1, y1, std::max(right(), o.right()) - x1, std::max(top(), o.top()) - y1};
    }
    bool contains(const IntRect& o) const {
        return o.x >= x && o.y >= y && o.right() <= right() && o.top() <= top();
    }
    friend bool operator==(const IntRect&, const IntRect&) = default;
};

struct RectF {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    // The smallest whole-pixel rectangle holding this one (expanded outward).
    IntRect integral() const {
        double x1 = std::floor(x), y1 = std::floor(y);
        double x2 = std::ceil(x + w), y2 = std::ceil(y + h);
        return {static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1), static_cast<int>(y2 - y1)};
    }
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty (the usual 2-D affine layout).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Counter-clockwise in y-up coordinates.
    static Affine rotation(double radians) {
        double c = std::cos(radians), s = std::sin(radians);
        return {c, s, -s, c, 0, 0};
    }
    // This transform followed by `next`.
    Affine then(const Affine& n) const {
        return {a * n.a + b * n.c, a * n.b + b * n.d, c * n.a + d * n.c,
                c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
    }
    std::array<double, 2> map(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    bool isWholeTranslation() const {
        return a == 1 && b == 0 && c == 0 && d == 1 && tx == std::round(tx) && ty == std::round(ty);
    }
};

// A frame placed on the canvas: its extent is (x, y, width, height); the
// frame's top row is the row at y + height − 1. Outside its extent a picture is
// transparent.
struct Picture {
    Frame frame;
    int x = 0;
    int y = 0;

    IntRect extent() const { return {x, y, frame.width(), frame.height()}; }
    bool empty() const { return frame.empty(); }
    PixelFormat format() const { return frame.format(); }
};

// Premultiplied red, green, blue, alpha, 0…1 (beyond 1 only in float frames).
using Color4 = std::array<float, 4>;

}  // namespace qf::image
