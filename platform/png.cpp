#include "platform/png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

int channelDelta(uint32_t p, uint32_t q) {
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8) d = std::max(d, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
    return d;
}

}  // namespace

bool savePng(const rt::Raster& image, const std::string& path) {
    if (image.width() <= 0 || image.height() <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image.pixels()), image.width(),
                                                        image.height(), 32, image.width() * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

std::optional<rt::Raster> loadPng(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return std::nullopt;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return std::nullopt;
    rt::Raster r(argb->w, argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; y++)
        std::memcpy(r.pixels() + size_t(y) * argb->w, static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch,
                    size_t(argb->w) * 4);
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return r;
}

ImageDiff compareImages(const rt::Raster& a, const rt::Raster& b, int channelTolerance) {
    ImageDiff d;
    if (a.width() != b.width() || a.height() != b.height()) {
        d.fractionDifferent = 1, d.maxChannelDelta = 255, d.sameSize = false;
        return d;
    }
    size_t n = size_t(a.width()) * a.height(), off = 0;
    for (size_t i = 0; i < n; i++) {
        int delta = channelDelta(a.pixels()[i], b.pixels()[i]);
        d.maxChannelDelta = std::max(d.maxChannelDelta, delta);
        if (delta > channelTolerance) off++;
    }
    d.fractionDifferent = n ? double(off) / double(n) : 0;
    return d;
}

std::optional<rt::Raster> differenceImage(const rt::Raster& a, const rt::Raster& b, int channelTolerance) {
    if (a.width() != b.width() || a.height() != b.height()) return std::nullopt;
    rt::Raster out(a.width(), a.height());
    size_t n = size_t(a.width()) * a.height();
    for (size_t i = 0; i < n; i++) {
        uint32_t p = a.pixels()[i];
        if (channelDelta(p, b.pixels()[i]) > channelTolerance) {
            out.pixels()[i] = 0xFFFF0000u;
        } else {
            int grey = (int((p >> 16) & 255) + int((p >> 8) & 255) + int(p & 255)) / 3;
            uint32_t faded = uint32_t(192 + grey / 4);
            out.pixels()[i] = 0xFF000000u | faded << 16 | faded << 8 | faded;
        }
    }
    return out;
}

bool saveDifferencePng(const rt::Raster& a, const rt::Raster& b, int channelTolerance, const std::string& path) {
    auto d = differenceImage(a, b, channelTolerance);
    return d && savePng(*d, path);
}

}  // namespace platform
