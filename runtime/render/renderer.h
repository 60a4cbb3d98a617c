#pragma once
// Draws the display tree into a Raster.
#include "runtime/clip.h"
#include "runtime/geometry.h"
#include "runtime/render/raster.h"

#include <memory>

namespace rt {

// Text is drawn by the platform (it owns the fonts).
class TextPainter {
public:
    virtual ~TextPainter() = default;
    // toDevice maps the field's own coordinates to device pixels.
    virtual void draw(Raster& out, const TextField& field, const Matrix& toDevice, double alpha) = 0;
};

struct RenderStats {
    int shapes = 0, texts = 0, clips = 0;
};

// Draws `stage` and everything visible under it. stageToDevice maps stage coordinates to the
// raster's pixels (the window may stretch the stage). text may be null: text is then skipped.
RenderStats renderStage(const Clip& stage, Raster& out, const Matrix& stageToDevice, TextPainter* text,
                        Color background);

// What was drawn into a raster last time, so that the next frame redraws only where something
// changed. One cache serves one raster; a new size, matrix, background or painter redraws all.
class FrameCache {
public:
    FrameCache();
    ~FrameCache();
    FrameCache(const FrameCache&) = delete;
    FrameCache& operator=(const FrameCache&) = delete;
    // The next frame is drawn whole (the raster was drawn over by someone else).
    void invalidate();
    // The device rectangle the last frame redrew; empty when nothing changed.
    Rect changed;
    struct State;

private:
    friend RenderStats renderStage(const Clip&, Raster&, const Matrix&, TextPainter*, Color, FrameCache&);
    std::unique_ptr<State> s_;
};

// As above, into a raster that holds the last frame drawn with `cache`: only the region where
// what is drawn changed is drawn again, each pixel exactly as a whole frame would draw it.
RenderStats renderStage(const Clip& stage, Raster& out, const Matrix& stageToDevice, TextPainter* text, Color background,
                        FrameCache& cache);

// A stroke turned into fillable contours (device pixels).
std::vector<std::vector<Point>> strokeContours(const std::vector<Point>& line, bool closed, double width);

}  // namespace rt
