#pragma once
// Pictures of the rooms for people to look through: shrunk copies, contact sheets, and the
// grey-level distance by which the sameness check compares two rooms.
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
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

// The part of an image inside (x, y, w, h), clipped to the image.
rt::Raster crop(const rt::Raster& image, int x, int y, int w, int h);

struct AlikePair {
    int a = 0, b = 0;  // the keys of the two images, a < b
    double distance = 0;
};
// The pair of images (keyed by level) with the least greyDistance; nullopt for fewer than two.
std::optional<AlikePair> mostAlike(const std::map<int, rt::Raster>& images);

struct SheetTile {
    std::string caption;
    const rt::Raster* image = nullptr;  // nullptr: an empty cell under its caption
};
// A grid of `columns` tiles, each shrunk by `factor` under its caption (text may be null: no
// captions drawn).
rt::Raster contactSheet(const std::vector<SheetTile>& tiles, int columns, int factor, rt::TextPainter* text);

struct SamenessOptions {
    std::set<int> strictStages;  // the stages that fail the report when more alike than stage 1
    std::set<int> except;        // levels left out, e.g. a room being redrawn
};
// The sameness report over a gallery's rest views (DIR/levelNN-rest.png): per stage the most alike
// pair of rooms by greyDistance of their room views, beside stage 1's figure. Returns 0, or 1 when
// a strict stage holds a pair more alike than stage 1's; 2 when DIR holds no rest view.
int samenessReport(const std::string& dir, const SamenessOptions& options, std::ostream& out);

}  // namespace app
