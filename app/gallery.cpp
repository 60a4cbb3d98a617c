/*
 * Shrinks, crops, compares and tiles pictures of rooms. A comparison shrinks each image to a
 * quarter, turns it into grey levels and averages the differences; mostAlike() does this for every
 * pair in a set, and samenessReport() runs it on each stage's PNG files and turns the outcome into
 * an exit code. contactSheet() shares only shrink() with that path. No state is kept between
 * calls.
 */
#include "app/gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <memory>
#include <vector>

#include "door/level_scene.h"
#include "platform/png.h"
#include "runtime/clip.h"

namespace app {

namespace {

constexpr int kGap = 8, kCaption = 30;
constexpr uint32_t kSheetBackground = 0xff30302c;

// Grey level by the usual luma weights.
double grey(uint32_t p) {
    // The weights add up to 1, so the result stays within 0..255. Alpha, in the top byte, is
    // ignored.
    return 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
}

}  // namespace

// Sizes round down, so leftover pixels at the right and bottom are not read: 10 pixels wide at
// factor 4 gives 2, and columns 8 and 9 are dropped. An image smaller than the factor still gives
// one pixel.
rt::Raster shrink(const rt::Raster& image, int factor) {
    // A factor of zero would divide by zero below.
    factor = std::max(1, factor);
    int w = std::max(1, image.width() / factor), h = std::max(1, image.height() / factor);
    rt::Raster out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t sum[4] = {0, 0, 0, 0};
            int n = 0;
            // The image bounds cut a block short only when the image is smaller than the factor: 3
            // columns at factor 4 are averaged over 3.
            for (int dy = 0; dy < factor && y * factor + dy < image.height(); ++dy)
                for (int dx = 0; dx < factor && x * factor + dx < image.width(); ++dx, ++n) {
                    uint32_t p = image.at(x * factor + dx, y * factor + dy);
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 255;
                }
            uint32_t q = 0;
            // Adding n / 2 before the division rounds to the nearest value: a sum of 30 over 4
            // pixels gives 32 / 4 = 8, where plain division gives 7.
            for (int c = 0; c < 4; ++c) q |= uint32_t(n ? (sum[c] + uint32_t(n) / 2) / uint32_t(n) : 0) << (8 * c);
            out.pixels()[size_t(y) * size_t(w) + size_t(x)] = q;
        }
    return out;
}

namespace {

// The grey levels of an image at a quarter of its size, with its size.
struct Greys {
    int w = 0, h = 0;
    std::vector<double> v;
};

Greys quarterGreys(const rt::Raster& image) {
    rt::Raster q = shrink(image, 4);
    // The size kept is that of the full image. Widths of 800 and 801 both shrink to 200, yet
    // distance() must still treat them as different.
    Greys g{image.width(), image.height(), {}};
    g.v.reserve(size_t(q.width()) * size_t(q.height()));
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x) g.v.push_back(grey(q.at(x, y)));
    return g;
}

// Levels {10, 20} against {14, 20} give (4 + 0) / 2 = 2. The 255 for unequal sizes is the largest
// value a real comparison can reach.
double distance(const Greys& a, const Greys& b) {
    if (a.w != b.w || a.h != b.h || a.v.size() != b.v.size()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.v.size(); ++i) sum += std::fabs(a.v[i] - b.v[i]);
    return a.v.empty() ? 0 : sum / double(a.v.size());
}

}  // namespace

double greyDistance(const rt::Raster& a, const rt::Raster& b) {
    return distance(quarterGreys(a), quarterGreys(b));
}

rt::Raster crop(const rt::Raster& image, int x, int y, int w, int h) {
    // The start is clamped first because the room left for the width and height depends on it. The
    // result is at least 1 x 1, even for a start on the far edge, where the loops then copy
    // nothing.
    x = std::clamp(x, 0, image.width()), y = std::clamp(y, 0, image.height());
    w = std::clamp(w, 1, std::max(1, image.width() - x)), h = std::clamp(h, 1, std::max(1, image.height() - y));
    rt::Raster out(w, h);
    for (int row = 0; row < h && y + row < image.height(); ++row)
        for (int col = 0; col < w && x + col < image.width(); ++col)
            out.pixels()[size_t(row) * size_t(w) + size_t(col)] = image.at(x + col, y + row);
    return out;
}

// The grey levels are worked out once per image and reused: 25 rooms need 25 shrinks for their 300
// comparisons.
std::optional<AlikePair> mostAlike(const std::map<int, rt::Raster>& images) {
    std::vector<std::pair<int, Greys>> greys;
    for (const auto& [key, image] : images) greys.emplace_back(key, quarterGreys(image));
    std::optional<AlikePair> best;
    for (size_t i = 0; i < greys.size(); ++i)
        for (size_t j = i + 1; j < greys.size(); ++j) {
            double d = distance(greys[i].second, greys[j].second);
            // The map is walked in key order and j > i, so a < b holds. The strict test keeps the
            // first pair found when two are equally close.
            if (!best || d < best->distance) best = AlikePair{greys[i].first, greys[j].first, d};
        }
    return best;
}

rt::Raster contactSheet(const std::vector<SheetTile>& tiles, int columns, int factor, rt::TextPainter* text) {
    int tileW = 1, tileH = 1;
    // The largest shrunk image sets the size of all cells, so tiles of mixed sizes still line up.
    for (const SheetTile& t : tiles)
        if (t.image) tileW = std::max(tileW, t.image->width() / factor), tileH = std::max(tileH, t.image->height() / factor);
    columns = std::max(1, columns);
    // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows. An empty list still makes one
    // row, so the sheet has a size.
    int rows = std::max(1, int(tiles.size() + size_t(columns) - 1) / columns);
    int cellH = kCaption + tileH;
    // One gap comes before the first cell and one after each: 3 columns of 100 pixels make 8 + 3 *
    // 108 = 332.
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
        // Tested after the caption is drawn, so a tile without an image keeps its caption.
        if (!tiles[i].image) continue;
        rt::Raster small = shrink(*tiles[i].image, factor);
        for (int y = 0; y < small.height() && y0 + kCaption + y < sheet.height(); ++y)
            for (int x = 0; x < small.width() && x0 + x < sheet.width(); ++x)
                sheet.pixels()[size_t(y0 + kCaption + y) * size_t(sheet.width()) + size_t(x0 + x)] = small.at(x, y) | 0xff000000u;
    }
    return sheet;
}

int samenessReport(const std::string& dir, const SamenessOptions& options, std::ostream& out) {
    constexpr int kStages = 4, kPerStage = 25;
    std::map<int, std::optional<app::AlikePair>> stages;
    int read = 0;
    // Stages are runs of 25 levels: stage 2 covers levels 26 to 50.
    for (int stage = 1; stage <= kStages; ++stage) {
        std::map<int, rt::Raster> views;
        for (int level = (stage - 1) * kPerStage + 1; level <= stage * kPerStage; ++level) {
            char name[32];
            // Levels below 10 get a leading zero and level 100 keeps three digits:
            // level07-rest.png, level100-rest.png.
            std::snprintf(name, sizeof name, "level%02d-rest.png", level);
            if (options.except.count(level)) continue;
            auto image = platform::loadPng((std::filesystem::path(dir) / name).string());
            // A picture that can't be loaded is passed over, so a partial gallery still gets a
            // report.
            if (!image) continue;
            // The room view only: the inventory and the frame around it are the same everywhere.
            views.emplace(level, app::crop(*image, 0, 0, int(door::kViewWidth), int(door::kViewHeight)));
            ++read;
        }
        // Stored even when there is no pair, so all four stages get a line in the report.
        stages[stage] = app::mostAlike(views);
    }
    if (!read) {
        out << "sameness: no levelNN-rest.png in " << dir << "\n";
        return 2;
    }
    const auto& first = stages[1];
    int closer = 0, failing = 0;
    for (const auto& [stage, pair] : stages) {
        out << "stage " << stage << ": ";
        if (!pair) {
            out << "fewer than two rooms\n";
            continue;
        }
        char figure[64];
        std::snprintf(figure, sizeof figure, "%.1f", pair->distance);
        out << "most alike rooms " << pair->a << " and " << pair->b << ", " << figure << " apart";
        // Without a pair in stage 1 there is nothing to measure against, so no stage can fail.
        if (stage != 1 && first) {
            std::snprintf(figure, sizeof figure, "%.1f", first->distance);
            bool near = pair->distance < first->distance;
            // The booleans add as 0 or 1. With stage 1 at 12.0, a pair 11.9 apart counts as closer
            // and one at exactly 12.0 does not; it counts as failing only if its stage is strict.
            closer += near;
            failing += near && options.strictStages.count(stage);
            out << " (stage 1: " << figure << ")" << (near ? ": more alike than any two rooms of stage 1" : "");
        }
        out << "\n";
    }
    if (closer)
        out << closer << " stages hold a pair more alike than stage 1's, " << failing << " of them held to it"
            << (failing ? "" : " (reported only; --strict fails on it)") << "\n";
    return failing ? 1 : 0;
}

}  // namespace app
