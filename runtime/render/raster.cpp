#include "runtime/render/raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace rt {

namespace {

// Anything further out than this is far off any screen; pinning it keeps the arithmetic finite.
constexpr double kFar = 1e12;

uint32_t pack(Color c) {
    return uint32_t(c.a) << 24 | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// Source-over onto an opaque pixel, straight colour; ia is the source weight out of 256.
// Red and blue share one multiply: each product stays below 1 << 16.
inline uint32_t over(uint32_t dst, uint32_t src, uint32_t ia) {
    uint32_t inv = 256 - ia;
    uint32_t rb = ((src & 0xFF00FFu) * ia + (dst & 0xFF00FFu) * inv + 0x800080u) >> 8 & 0xFF00FFu;
    uint32_t g = ((src & 0xFF00u) * ia + (dst & 0xFF00u) * inv + 0x8000u) >> 8 & 0xFF00u;
    return 0xFF000000u | rb | g;
}

// Four pixels at a time, each lane the same arithmetic as over(), so the pixels come out the
// same; the compilers' vector extension, since -O2 leaves these loops scalar.
using Px4 = uint32_t __attribute__((vector_size(16)));

void overRun(uint32_t* p, int n, uint32_t src, uint32_t ia) {
    uint32_t inv = 256 - ia;
    uint32_t srb = (src & 0xFF00FFu) * ia + 0x800080u, sg = (src & 0xFF00u) * ia + 0x8000u;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Px4 d;
        std::memcpy(&d, p + i, sizeof d);
        Px4 rb = ((d & 0xFF00FFu) * inv + srb) >> 8 & 0xFF00FFu;
        Px4 g = ((d & 0xFF00u) * inv + sg) >> 8 & 0xFF00u;
        d = rb | g | 0xFF000000u;
        std::memcpy(p + i, &d, sizeof d);
    }
    for (; i < n; ++i) p[i] = over(p[i], src, ia);
}

void fillRun(uint32_t* p, uint32_t* end, uint32_t v) {
    Px4 q = Px4{} + v;
    for (; end - p >= 4; p += 4) std::memcpy(p, &q, sizeof q);
    for (; p < end; ++p) *p = v;
}

}  // namespace

Raster::Raster(int width, int height) : w_(0), h_(0) {
    resize(width, height);
}

void Raster::resize(int width, int height) {
    w_ = std::max(0, width);
    h_ = std::max(0, height);
    px_.assign(size_t(w_) * size_t(h_), 0xFF000000u);
    cover_.assign(size_t(w_) + 3, 0.0f);
    touched_.assign((cover_.size() + 63) / 64, 0);
    resetClip();
}

void Raster::setClip(int x0, int y0, int x1, int y1) {
    cx0_ = std::clamp(x0, 0, w_), cy0_ = std::clamp(y0, 0, h_);
    cx1_ = std::clamp(x1, cx0_, w_), cy1_ = std::clamp(y1, cy0_, h_);
}

void Raster::clearClip(Color c) {
    c.a = 255;
    uint32_t v = pack(c);
    for (int y = cy0_; y < cy1_; ++y) std::fill(px_.data() + size_t(y) * w_ + cx0_, px_.data() + size_t(y) * w_ + cx1_, v);
}

void Raster::clear(Color c) {
    c.a = 255;
    std::fill(px_.begin(), px_.end(), pack(c));
}

// Clips a segment to the raster: rows outside it never see the edge. Pieces left or right of it
// still count, as vertical edges on the border, for the winding of the pixels in between.
void Raster::addSegment(Point a, Point b) {
    double x0 = std::clamp(a.x, -kFar, kFar), y0 = std::clamp(a.y, -kFar, kFar);
    double x1 = std::clamp(b.x, -kFar, kFar), y1 = std::clamp(b.y, -kFar, kFar);
    if (y0 == y1) return;
    float dir = 1;
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1), dir = -1;
    double H = h_;
    if (y1 <= 0 || y0 >= H) return;
    double dx = x1 - x0, dy = y1 - y0;
    double nx0 = x0, ny0 = y0, nx1 = x1, ny1 = y1;
    if (y0 < 0) nx0 = x0 + dx * ((0 - y0) / dy), ny0 = 0;
    if (y1 > H) nx1 = x0 + dx * ((H - y0) / dy), ny1 = H;

    // Split where the edge crosses the left and right borders, then pin x inside.
    double W = w_;
    double ts[4] = {0, 1, 1, 1};
    int n = 1;
    double ddx = nx1 - nx0;
    if (ddx != 0)
        for (double bx : {0.0, W}) {
            double t = (bx - nx0) / ddx;
            if (t > 0 && t < 1) ts[n++] = t;
        }
    if (n == 3 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
    ts[n++] = 1;
    double ddy = ny1 - ny0;
    for (int i = 0; i + 1 < n; ++i) {
        double ya = i == 0 ? ny0 : ny0 + ddy * ts[i];
        double yb = i + 2 == n ? ny1 : ny0 + ddy * ts[i + 1];
        if (!(yb > ya)) continue;
        double xa = std::clamp(i == 0 ? nx0 : nx0 + ddx * ts[i], 0.0, W);
        double xb = std::clamp(i + 2 == n ? nx1 : nx0 + ddx * ts[i + 1], 0.0, W);
        edges_.push_back({xa, ya, xb, yb, (xb - xa) / (yb - ya), dir});
    }
}

// Adds the signed area an edge leaves in one row to the accumulation cells: each cell holds
// the change of coverage from the previous pixel, so a running sum gives the coverage.
void Raster::accumulate(const Edge& e, int row, int& lo, int& hi) {
    double ya = std::max(double(row), e.y0), yb = std::min(double(row + 1), e.y1);
    if (!(yb > ya)) return;
    double W = w_;
    double xa = std::clamp(e.x0 + (ya - e.y0) * e.dxdy, 0.0, W);
    double xb = std::clamp(e.x0 + (yb - e.y0) * e.dxdy, 0.0, W);
    if (ya == e.y0) xa = e.x0;
    if (yb == e.y1) xb = e.x1;
    float d = float(yb - ya) * e.dir;
    double x0 = std::min(xa, xb), x1 = std::max(xa, xb);
    int x0i = int(std::floor(x0));
    int x1i = int(std::ceil(x1));
    float* a = cover_.data();
    uint64_t* bits = touched_.data();
    auto mark = [bits](int x) { bits[x >> 6] |= uint64_t(1) << (x & 63); };
    if (x1i <= x0i + 1) {
        mark(x0i), mark(x0i + 1);
        float xmf = float(0.5 * (xa + xb) - x0i);
        a[x0i] += d - d * xmf;
        a[x0i + 1] += d * xmf;
        lo = std::min(lo, x0i);
        hi = std::max(hi, x0i + 1);
        return;
    }
    float s = float(1.0 / (x1 - x0));
    float x0f = float(x0 - x0i);
    float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
    float x1f = float(x1 - x1i + 1);
    float am = 0.5f * s * x1f * x1f;
    for (int xi = x0i; xi <= x1i; ++xi) mark(xi);
    a[x0i] += d * a0;
    if (x1i == x0i + 2) {
        a[x0i + 1] += d * (1 - a0 - am);
    } else {
        float a1 = s * (1.5f - x0f);
        a[x0i + 1] += d * (a1 - a0);
        float ds = d * s;
        for (int xi = x0i + 2; xi < x1i - 1; ++xi) a[xi] += ds;
        float a2 = a1 + float(x1i - x0i - 3) * s;
        a[x1i - 1] += d * (1 - a2 - am);
    }
    a[x1i] += d * am;
    lo = std::min(lo, x0i);
    hi = std::max(hi, x1i);
}

// First cell at or after `from` that an edge wrote to this row, or `limit`.
int Raster::nextTouched(int from, int limit) const {
    if (from >= limit) return limit;
    size_t word = size_t(from) >> 6;
    uint64_t bits = touched_[word] & (~uint64_t(0) << (from & 63));
    while (bits == 0) {
        if (int((word + 1) << 6) >= limit) return limit;
        bits = touched_[++word];
    }
    return std::min(limit, int(word << 6) + std::countr_zero(bits));
}

void Raster::fill(const std::vector<std::vector<Point>>& contours, const Paint& paint, double alpha) {
    if (w_ == 0 || h_ == 0 || !(alpha > 0)) return;
    alpha = std::min(alpha, 1.0);
    double solidA = paint.gradient ? 1.0 : paint.color.a / 255.0;
    if (solidA * alpha <= 0 && !paint.gradient) return;

    // Points that are not finite are left out; what remains of a contour is still closed.
    edges_.clear();
    for (auto& c : contours) {
        const Point* first = nullptr;
        const Point* prev = nullptr;
        size_t n = 0;
        for (auto& p : c) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            if (prev) addSegment(*prev, p);
            else first = &p;
            prev = &p, ++n;
        }
        if (n >= 2) addSegment(*prev, *first);
    }
    if (edges_.empty()) return;
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    double maxY = 0;
    for (auto& e : edges_) maxY = std::max(maxY, e.y1);
    // Each row's coverage depends on the edges alone, so rows outside the clip are skipped.
    int rowStart = std::max(cy0_, int(std::floor(edges_.front().y0)));
    int rowEnd = std::min(cy1_, int(std::ceil(maxY)));
    if (rowStart >= rowEnd) return;

    // Gradient: colour ramp and the parameter's change per pixel.
    bool grad = paint.gradient;
    double gx = 0, gy = 0;
    if (grad) {
        ramp_.resize(256);
        for (int i = 0; i < 256; ++i) {
            auto mix = [i](uint8_t u, uint8_t v) { return uint32_t((u * (255 - i) + v * i + 127) / 255); };
            const Color &c0 = paint.color, &c1 = paint.color2;
            ramp_[size_t(i)] = mix(c0.a, c1.a) << 24 | mix(c0.r, c1.r) << 16 | mix(c0.g, c1.g) << 8 | mix(c0.b, c1.b);
        }
        double vx = paint.to.x - paint.from.x, vy = paint.to.y - paint.from.y;
        double len2 = vx * vx + vy * vy;
        if (len2 > 1e-12 && std::isfinite(len2)) gx = vx / len2, gy = vy / len2;
    }
    uint32_t solid = pack(paint.color) | 0xFF000000u;
    float solidK = float(solidA * alpha * 256);
    float gradK = float(alpha * 256 / 255);

    size_t next = 0;
    active_.clear();
    for (int row = rowStart; row < rowEnd; ++row) {
        while (next < edges_.size() && edges_[next].y0 < row + 1) active_.push_back(&edges_[next++]);
        std::erase_if(active_, [row](const Edge* e) { return e->y1 <= row; });
        if (active_.empty()) continue;
        int lo = w_ + 2, hi = -1;
        for (const Edge* e : active_) accumulate(*e, row, lo, hi);
        if (hi < lo) continue;

        uint32_t* line = px_.data() + size_t(row) * size_t(w_);
        float* a = cover_.data();
        int end = std::min(hi, w_ - 1);
        // Between cells that hold a change the coverage is constant: paint such runs at once.
        float acc = 0;
        double tRow = (row + 0.5 - paint.from.y) * gy - paint.from.x * gx;
        for (int x = lo; x <= end;) {
            acc += a[x];
            a[x] = 0;
            int run = nextTouched(x + 1, end + 1);
            float c = std::min(std::fabs(acc), 1.0f);
            // The running sum still starts at lo; only the painting keeps to the clip.
            int from = std::max(x, cx0_), to = std::min(run, cx1_);
            if (c > 0 && from < to) {
                if (!grad) {
                    uint32_t ia = uint32_t(c * solidK + 0.5f);
                    if (ia >= 256) fillRun(line + from, line + to, solid);
                    else if (ia > 0) overRun(line + from, to - from, solid, ia);
                } else {
                    float k = c * gradK;
                    auto rampAt = [&](int i) {
                        double t = tRow + (i + 0.5) * gx;
                        return t <= 0 ? 0 : t >= 1 ? 255 : int(t * 255 + 0.5);
                    };
                    // The ramp index moves monotonically along a row, so each stretch of one
                    // colour is found by a galloping search on the same per-pixel formula and
                    // painted at once: the same pixels as stepping pixel by pixel.
                    for (int i = from; i < to;) {
                        int idx = rampAt(i), end = i + 1;
                        for (int step = 1; end < to && rampAt(end) == idx; step *= 2) {
                            int probe = std::min(to - 1, end + step);
                            if (rampAt(probe) == idx) {
                                end = probe + 1;
                                continue;
                            }
                            // idx changes in (end, probe]: bisect.
                            int lo2 = end, hi2 = probe;
                            while (lo2 < hi2) {
                                int mid = lo2 + (hi2 - lo2) / 2;
                                if (rampAt(mid) == idx) lo2 = mid + 1;
                                else hi2 = mid;
                            }
                            end = lo2;
                            break;
                        }
                        uint32_t src = ramp_[size_t(idx)];
                        uint32_t ia = uint32_t(float(src >> 24) * k + 0.5f);
                        if (ia >= 256) fillRun(line + i, line + end, src | 0xFF000000u);
                        else if (ia > 0) overRun(line + i, end - i, src, ia);
                        i = end;
                    }
                }
            }
            x = run;
        }
        for (int x = std::max(lo, end + 1); x <= hi; ++x) a[x] = 0;
        std::fill(touched_.begin() + (lo >> 6), touched_.begin() + (hi >> 6) + 1, 0);
    }
}

void Raster::blendMask(int x, int y, int w, int h, const uint8_t* coverage, int pitch, Color c, double alpha) {
    if (!coverage || !(alpha > 0)) return;
    int k = int(std::lround(std::min(alpha, 1.0) * c.a * 256 / 255.0));
    if (k <= 0) return;
    int x0 = std::max(x, cx0_), y0 = std::max(y, cy0_);
    int x1 = std::min(x + w, cx1_), y1 = std::min(y + h, cy1_);
    uint32_t src = pack(c);
    for (int yy = y0; yy < y1; ++yy) {
        const uint8_t* m = coverage + ptrdiff_t(yy - y) * pitch + (x0 - x);
        uint32_t* line = px_.data() + size_t(yy) * size_t(w_);
        for (int xx = x0; xx < x1; ++xx, ++m) {
            if (*m == 0) continue;
            uint32_t ia = uint32_t((*m * k + 127) / 255);
            line[xx] = ia >= 256 ? src | 0xFF000000u : over(line[xx], src, ia);
        }
    }
}

}  // namespace rt
