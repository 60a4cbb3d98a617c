#include "app/gallery.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "runtime/clip.h"

namespace app {

namespace {

constexpr int kGap = 8, kCaption = 30;
constexpr uint32_t kSheetBackground = 0xff30302c;

// Grey level by the usual luma weights.
double grey(uint32_t p) {
    return 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
}

}  // namespace

rt::Raster shrink(const rt::Raster& image, int factor) {
    factor = std::max(1, factor);
    int w = std::max(1, image.width() / factor), h = std::max(1, image.height() / factor);
    rt::Raster out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            int n = 0;
            for (int dy = 0; dy < factor && y * factor + dy < image.height(); ++dy)
                for (int dx = 0; dx < factor && x * factor + dx < image.width(); ++dx, ++n) {
                    uint32_t p = image.at(x * factor + dx, y * factor + dy);
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 255;
                }
            uint32_t q = 0;
            for (int c = 0; c < 4; ++c) q |= uint32_t(n ? (sum[c] + uint32_t(n) / 2) / uint32_t(n) : 0) << (8 * c);
            out.pixels()[size_t(y) * size_t(w) + size_t(x)] = q;
        }
    return out;
}

double greyDistance(const rt::Raster& a, const rt::Raster& b) {
    if (a.width() != b.width() || a.height() != b.height()) return 255;
    rt::Raster qa = shrink(a, 4), qb = shrink(b, 4);
    size_t n = size_t(qa.width()) * size_t(qa.height());
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += std::fabs(grey(qa.pixels()[i]) - grey(qb.pixels()[i]));
    return n ? sum / double(n) : 0;
}

rt::Raster contactSheet(const std::vector<SheetTile>& tiles, int columns, int factor, rt::TextPainter* text) {
    int tileW = 1, tileH = 1;
    for (const SheetTile& t : tiles)
        if (t.image) tileW = std::max(tileW, t.image->width() / factor), tileH = std::max(tileH, t.image->height() / factor);
    columns = std::max(1, columns);
    int rows = std::max(1, int(tiles.size() + size_t(columns) - 1) / columns);
    int cellH = kCaption + tileH;
    rt::Raster sheet(kGap + columns * (tileW + kGap), kGap + rows * (cellH + kGap));
    std::fill(sheet.pixels(), sheet.pixels() + size_t(sheet.width()) * size_t(sheet.height()), kSheetBackground);
    for (size_t i = 0; i < tiles.size(); ++i) {
        int x0 = kGap + int(i % size_t(columns)) * (tileW + kGap), y0 = kGap + int(i / size_t(columns)) * (cellH + kGap);
        if (text) {
            auto caption = std::make_shared<rt::TextField>();
            caption->style.w = tileW, caption->style.h = kCaption;
            caption->style.size = 18, caption->style.bold = true;
            caption->style.color = rt::Color{240, 236, 226, 255};
            caption->setText(tiles[i].caption);
            text->draw(sheet, *caption, rt::Matrix{1, 0, 0, 1, double(x0), double(y0 + 4)}, 1);
        }
        if (!tiles[i].image) continue;
        rt::Raster small = shrink(*tiles[i].image, factor);
        for (int y = 0; y < small.height() && y0 + kCaption + y < sheet.height(); ++y)
            for (int x = 0; x < small.width() && x0 + x < sheet.width(); ++x)
                sheet.pixels()[size_t(y0 + kCaption + y) * size_t(sheet.width()) + size_t(x0 + x)] = small.at(x, y) | 0xff000000u;
    }
    return sheet;
}

}  // namespace app
