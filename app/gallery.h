#pragma once
// Pictures of the rooms for people to look through: shrunk copies, contact sheets, and the
// grey-level distance by which the sameness check compares two rooms.
#include <string>
#include <vector>

#include "runtime/render/raster.h"
#include "runtime/render/renderer.h"

namespace app {

// The image at 1/factor of its size; each pixel is the mean of its factor x factor block.
rt::Raster shrink(const rt::Raster& image, int factor);

// Mean absolute difference of the grey levels (0..255) of two images of one size, both taken at
// a quarter of their size first, so that a line drawn a pixel aside hardly counts. Images of
// different sizes are 255 apart.
double greyDistance(const rt::Raster& a, const rt::Raster& b);

struct SheetTile {
    std::string caption;
    const rt::Raster* image = nullptr;  // nullptr: an empty cell under its caption
};
// A grid of `columns` tiles, each shrunk by `factor` under its caption (text may be null: no
// captions drawn).
rt::Raster contactSheet(const std::vector<SheetTile>& tiles, int columns, int factor, rt::TextPainter* text);

}  // namespace app
