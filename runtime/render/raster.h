#pragma once
// A software rasteriser: anti-aliased, non-zero-winding polygon fills into a pixel buffer.
// The same code draws the window and headless screenshots, so both look the same.
#include <cstdint>
#include <vector>

#include "runtime/content.h"
#include "runtime/geom.h"

namespace rt {

class Raster {
public:
    Raster(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }
    // 0xAARRGGBB, rows top to bottom, no padding. Always opaque after clear().
    uint32_t* pixels() { return px_.data(); }
    const uint32_t* pixels() const { return px_.data(); }
    uint32_t at(int x, int y) const { return px_[size_t(y) * w_ + x]; }
    void resize(int width, int height);
    void clear(Color c);
    // Drawing (fills, masks, clearRect) changes only pixels in [x0, x1) x [y0, y1) until the clip
    // is reset; inside it every pixel comes out as it would without the clip.
    void setClip(int x0, int y0, int x1, int y1);
    void resetClip() { setClip(0, 0, w_, h_); }
    // Opaque colour over the clip rectangle.
    void clearClip(Color c);
    // Fills closed contours given in device pixels. The paint's gradient points are in device
    // pixels too. `alpha` multiplies the paint's own alpha.
    void fill(const std::vector<std::vector<Point>>& contours, const Paint& paint, double alpha);
    // Blends an 8-bit coverage mask (text glyphs, soft halos) in one colour.
    void blendMask(int x, int y, int w, int h, const uint8_t* coverage, int pitch, Color c, double alpha);

private:
    // A non-horizontal edge already clipped to the raster: y0 < y1, x within [0, width].
    struct Edge {
        double x0, y0, x1, y1, dxdy;
        float dir;  // +1 going down, -1 going up
    };
    void addSegment(Point a, Point b);
    void accumulate(const Edge& e, int row, int& lo, int& hi);
    int nextTouched(int from, int limit) const;

    int w_, h_;
    int cx0_ = 0, cy0_ = 0, cx1_ = 0, cy1_ = 0;  // the clip
    std::vector<uint32_t> px_;
    std::vector<float> cover_;       // scratch accumulation row, width + 3 cells
    std::vector<uint64_t> touched_;  // a bit per cover_ cell written this row
    std::vector<Edge> edges_;        // scratch, reused between fills
    std::vector<const Edge*> active_;
    std::vector<uint32_t> ramp_;     // gradient colours, straight alpha
};

}  // namespace rt
