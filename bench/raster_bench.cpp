// Fill cost should follow covered pixels plus edges: compare the time per covered pixel of a
// full-screen fill, many small polygons and a zoomed-in ellipse.
#include <benchmark/benchmark.h>

#include <cmath>

#include "runtime/render/raster.h"
#include "runtime/render/renderer.h"

namespace {

constexpr int kW = 1400, kH = 800;

rt::Paint solid(rt::Color c) {
    rt::Paint p;
    p.on = true, p.color = c;
    return p;
}

void perPixel(benchmark::State& state, double pixels) {
    state.counters["px"] = pixels;
    // Seconds per covered pixel, shown with an SI prefix (n = nanoseconds).
    state.counters["per_px"] =
        benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FullScreenFill(benchmark::State& state) {
    rt::Raster r(kW, kH);
    r.clear({255, 255, 255, 255});
    std::vector<std::vector<rt::Point>> screen{{{0, 0}, {kW, 0}, {kW, kH}, {0, kH}}};
    auto paint = solid({20, 40, 60, 255});
    for (auto _ : state) {
        r.fill(screen, paint, 0.5);  // blended, the slower path
        benchmark::DoNotOptimize(r.pixels());
    }
    perPixel(state, double(kW) * kH);
}
BENCHMARK(BM_FullScreenFill)->Unit(benchmark::kMillisecond);

void BM_SmallPolygons(benchmark::State& state) {
    rt::Raster r(kW, kH);
    r.clear({255, 255, 255, 255});
    // A grid of small rotated squares, 8 px across, the size of scattered room details.
    std::vector<std::vector<rt::Point>> shapes;
    double area = 0;
    for (int y = 10; y < kH - 10; y += 25)
        for (int x = 10; x < kW - 10; x += 25) {
            double t = (x * 7 + y * 13) * 0.01, s = 4;
            std::vector<rt::Point> q;
            for (int k = 0; k < 4; ++k)
                q.push_back({x + s * std::cos(t + k * 1.5707963), y + s * std::sin(t + k * 1.5707963) + 0.3});
            shapes.push_back(std::move(q));
            area += 2 * s * s;
        }
    auto paint = solid({200, 30, 30, 255});
    for (auto _ : state) {
        for (auto& s : shapes) r.fill({s}, paint, 1.0);
        benchmark::DoNotOptimize(r.pixels());
    }
    state.counters["polygons"] = double(shapes.size());
    perPixel(state, area);
}
BENCHMARK(BM_SmallPolygons)->Unit(benchmark::kMillisecond);

// A room object zoomed 13x: flattening plus a fill that mostly covers the screen.
void BM_ZoomedEllipse(benchmark::State& state) {
    rt::Raster r(kW, kH);
    r.clear({255, 255, 255, 255});
    rt::ShapeDef s;
    s.kind = rt::ShapeKind::Ellipse;
    s.x = 0, s.y = 0, s.w = 120, s.h = 70;
    s.fill = solid({30, 120, 30, 255});
    rt::Matrix m = rt::Matrix::fromParts(-80, -50, 13, 13, 0);
    double covered = 0;
    {
        rt::Raster probe(kW, kH);
        probe.clear({255, 255, 255, 255});
        probe.fill(rt::shapeContours(s, m), solid({0, 0, 0, 255}), 1.0);
        for (int i = 0; i < kW * kH; ++i) covered += 1 - (probe.pixels()[i] & 0xFF) / 255.0;
    }
    size_t points = rt::shapeContours(s, m)[0].size();
    for (auto _ : state) {
        r.fill(rt::shapeContours(s, m), s.fill, 0.8);
        benchmark::DoNotOptimize(r.pixels());
    }
    state.counters["points"] = double(points);
    perPixel(state, covered);
}
BENCHMARK(BM_ZoomedEllipse)->Unit(benchmark::kMillisecond);

// A wide stroke around the same zoomed ellipse: many pieces overlapping.
void BM_ZoomedStroke(benchmark::State& state) {
    rt::Raster r(kW, kH);
    r.clear({255, 255, 255, 255});
    rt::ShapeDef s;
    s.kind = rt::ShapeKind::Ellipse;
    s.x = 0, s.y = 0, s.w = 120, s.h = 70;
    rt::Matrix m = rt::Matrix::fromParts(-80, -50, 13, 13, 0);
    auto outline = rt::shapeContours(s, m)[0];
    auto paint = solid({0, 0, 0, 255});
    for (auto _ : state) {
        r.fill(rt::strokeContours(outline, true, 2 * 13), paint, 1.0);
        benchmark::DoNotOptimize(r.pixels());
    }
    state.counters["points"] = double(outline.size());
}
BENCHMARK(BM_ZoomedStroke)->Unit(benchmark::kMillisecond);

}  // namespace
