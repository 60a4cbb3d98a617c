#pragma once
// Draws the display tree into a Raster.
#include "runtime/clip.h"
#include "runtime/geometry.h"
#include "runtime/render/raster.h"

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

// A stroke turned into fillable contours (device pixels).
std::vector<std::vector<Point>> strokeContours(const std::vector<Point>& line, bool closed, double width);

}  // namespace rt
