#pragma once
// PNG files of rasters (screenshots, golden images) and image comparison.
#include <optional>
#include <string>

#include "runtime/render/raster.h"

namespace platform {

bool savePng(const rt::Raster& image, const std::string& path);
// Any image SDL_image reads, as opaque-or-not ARGB pixels; nullopt if it cannot be read.
std::optional<rt::Raster> loadPng(const std::string& path);

struct ImageDiff {
    double fractionDifferent = 0;  // pixels with a channel off by more than the tolerance; 1 if sizes differ
    int maxChannelDelta = 0;
    bool sameSize = true;
};
ImageDiff compareImages(const rt::Raster& a, const rt::Raster& b, int channelTolerance);
// Where a and b differ beyond the tolerance: red on a faded copy of a. False if sizes differ.
std::optional<rt::Raster> differenceImage(const rt::Raster& a, const rt::Raster& b, int channelTolerance);
bool saveDifferencePng(const rt::Raster& a, const rt::Raster& b, int channelTolerance, const std::string& path);

}  // namespace platform
