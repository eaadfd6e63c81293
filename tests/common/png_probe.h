#pragma once
// Reads a screenshot and answers questions about pixels at screen points
// (origin bottom-left, as the game's screen points are).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/png_io.h"

namespace gstest {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

class PngProbe {
public:
    bool load(const std::string& path) { return eng::readPng(path, w_, h_, rgba_); }
    int width() const { return w_; }
    int height() const { return h_; }
    // The pixel at screen point (x, y), y counted from the bottom row.
    Rgb at(int x, int y) const {
        const size_t row = static_cast<size_t>(h_ - 1 - y);
        const size_t i = (row * static_cast<size_t>(w_) + static_cast<size_t>(x)) * 4;
        return {rgba_[i], rgba_[i + 1], rgba_[i + 2]};
    }
    // Pixels in [x0, x1) x [y0, y1) for which `test` holds.
    template <class Test>
    int count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (test(at(x, y))) ++n;
        return n;
    }

private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> rgba_;
};

inline bool near(Rgb c, int r, int g, int b, int tol = 40) {
    auto d = [](int a, int e) { return a > e ? a - e : e - a; };
    return d(c.r, r) <= tol && d(c.g, g) <= tol && d(c.b, b) <= tol;
}

}  // namespace gstest
