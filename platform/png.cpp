/*
 * Saves rasters as PNG, loads images into rasters, and measures or draws how two rasters differ.
 * Pixels are 32-bit ARGB words with alpha in the top byte; saving reorders them to the R, G, B, A
 * bytes of the file, and loading has SDL convert to the same words. The difference count and the
 * difference picture share one per-pixel measure, so they agree for a given tolerance.
 */
#include "platform/png.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace platform {

namespace {

// The largest gap over the four bytes, alpha included, so a pixel that differs just in opacity
// still counts. 0xFF102030 against 0xFF122030 gives 2.
int channelDelta(uint32_t p, uint32_t q) {
    int d = 0;
    for (int shift = 0; shift < 32; shift += 8) d = std::max(d, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
    return d;
}

}  // namespace

// Written for speed (a screenshot is on the way to the first frame): each row filtered by its
// left neighbour, which turns the flat areas of the drawings into runs of zeros, and bands of
// rows deflated at the fastest level on threads of their own, joined into one stream (each
// band but the last ends on a byte boundary). RGBA, 8 bits a channel, so any raster reads back
// exactly.
bool savePng(const rt::Raster& image, const std::string& path) {
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0) return false;
    const size_t rowBytes = size_t(w) * 4 + 1;
    // One band per 64 full rows, at least 1 and at most 4. With h = 200 there are 3, and the
    // integer split below gives rows 0-65, 66-132 and 133-199, with no gap or overlap.
    const int bands = std::clamp(h / 64, 1, 4);
    struct Band {
        std::vector<uint8_t> out;
        uLong adler = 1;
        size_t rawLen = 0;
        bool ok = false;
    };
    // Sized before the threads start and not resized after, so a worker can fill its own element
    // without a lock.
    std::vector<Band> band(static_cast<size_t>(bands));
    auto work = [&](int k) {
        Band& b = band[size_t(k)];
        int y0 = h * k / bands, y1 = h * (k + 1) / bands;
        z_stream z{};
        // Negative window bits ask for raw deflate, without header or checksum, so that the bands
        // can be joined. An early return leaves ok false.
        if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        b.rawLen = rowBytes * size_t(y1 - y0);
        b.out.resize(deflateBound(&z, uLong(b.rawLen)) + 16);
        z.next_out = b.out.data();
        z.avail_out = uInt(b.out.size());
        std::vector<uint8_t> row(rowBytes);
        bool ok = true;
        for (int y = y0; y < y1 && ok; ++y) {
            const uint32_t* p = image.pixels() + size_t(y) * size_t(w);
            row[0] = 1;  // Sub
            uint32_t left = 0;
            for (int x = 0; x < w; ++x) {
                uint32_t v = p[x];
                uint8_t* o = &row[1 + size_t(x) * 4];
                // Differences are modulo 256: 0x10 after 0x12 is stored as 0xFE, and the cast
                // drops the bits of the higher channels. `left` restarts at 0 for each row, as the
                // filter requires.
                o[0] = uint8_t((v >> 16) - (left >> 16));
                o[1] = uint8_t((v >> 8) - (left >> 8));
                o[2] = uint8_t(v - left);
                o[3] = uint8_t((v >> 24) - (left >> 24));
                left = v;
            }
            b.adler = adler32(b.adler, row.data(), uInt(rowBytes));
            z.next_in = row.data();
            z.avail_in = uInt(rowBytes);
            // The last row of the last band ends the stream. The last row of an earlier band
            // flushes to a byte boundary instead, so the next band's bytes can follow directly.
            int flush = y + 1 < y1 ? Z_NO_FLUSH : k + 1 == bands ? Z_FINISH : Z_SYNC_FLUSH;
            ok = deflate(&z, flush) != Z_STREAM_ERROR && z.avail_in == 0;
        }
        b.out.resize(z.total_out);
        deflateEnd(&z);
        b.ok = ok;
    };
    std::vector<std::thread> threads;
    for (int k = 1; k < bands; ++k) threads.emplace_back(work, k);
    work(0);
    for (auto& t : threads) t.join();

    std::vector<uint8_t> idat{0x78, 0x01};  // zlib header: deflate, 32 KiB window, fastest
    uLong adler = 1;
    for (auto& b : band) {
        // Checked before the file is opened, so a compression failure leaves an existing file at
        // that path as it was.
        if (!b.ok) return false;
        idat.insert(idat.end(), b.out.begin(), b.out.end());
        // A band's checksum covers its own rows alone; combining them needs the raw lengths and
        // the order of the bands.
        adler = adler32_combine(adler, b.adler, z_off_t(b.rawLen));
    }
    for (int shift = 24; shift >= 0; shift -= 8) idat.push_back(uint8_t(adler >> shift));
    size_t idatLen = idat.size();
    bool ok = true;

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto be32 = [](uint8_t* o, uint32_t v) { o[0] = uint8_t(v >> 24), o[1] = uint8_t(v >> 16), o[2] = uint8_t(v >> 8), o[3] = uint8_t(v); };
    // The CRC covers the type and the data but not the length. Once a write fails, ok stays false
    // and the short-circuit skips later writes.
    auto chunk = [&](const char* type, const uint8_t* data, size_t len) {
        uint8_t head[8];
        be32(head, uint32_t(len));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(0, head + 4, 4);
        if (len) crc = crc32(crc, data, uInt(len));
        uint8_t tail[4];
        be32(tail, uint32_t(crc));
        ok = ok && std::fwrite(head, 1, 8, f) == 8 && (len == 0 || std::fwrite(data, 1, len, f) == len) &&
             std::fwrite(tail, 1, 4, f) == 4;
    };
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ok = std::fwrite(signature, 1, 8, f) == 8;
    uint8_t ihdr[13] = {};
    be32(ihdr, uint32_t(w)), be32(ihdr + 4, uint32_t(h));
    ihdr[8] = 8, ihdr[9] = 6;  // 8 bits, RGBA; deflate, adaptive filters, no interlace
    chunk("IHDR", ihdr, sizeof ihdr);
    chunk("IDAT", idat.data(), idatLen);
    static const uint8_t none[1] = {0};
    chunk("IEND", none, 0);
    // fclose comes first so that the file is closed even after a failed write; its result counts
    // because buffered bytes may be written just then.
    return std::fclose(f) == 0 && ok;
}

std::optional<rt::Raster> loadPng(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return std::nullopt;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return std::nullopt;
    rt::Raster r(argb->w, argb->h);
    SDL_LockSurface(argb);
    // Copied row by row, because the surface's pitch may be wider than w * 4 bytes.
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
            // Squeezes the average of red, green and blue into 192-255 (black gives 192, white 192
            // + 63 = 255), so matching areas stay pale beside the red.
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
