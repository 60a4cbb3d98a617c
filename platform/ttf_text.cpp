/*
 * Turns text fields into 8-bit coverage masks and blends them into a raster. Drawing picks a whole
 * pixel size from the matrix, wraps the text at that size, fetches a cached mask for each visible
 * line, adds the lines up on a canvas covering only the visible part of the box, then places that
 * canvas by plain copy, area average or bilinear sampling. The public wrapping and measuring calls
 * share the same fonts and helpers. Fonts and line masks live in two caches that are emptied when
 * full, so a font pointer or mask reference is only good until the next lookup.
 */
#include "platform/ttf_text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

// Larger text is rendered at this size and the matrix stretches it the rest of the way: 2048 px
// becomes a 1024 px mask doubled by resampling.
constexpr int kMaxPx = 1024;
// Checked before a mask is added, so the cache can pass this by the last mask's size.
constexpr size_t kLineCacheBytes = 24u << 20;

// Average of src over each device pixel, where source cell i covers [t + k*i, t + k*(i+1)).
void resampleLine(const float* src, int n, int stride, double k, double t, int x0, int x1, float* dst,
                  int dstStride) {
    for (int x = x0; x < x1; x++) {
        // The pixel's two edges in source cells, so k must be above zero. With k = 0.5 and t = 0,
        // pixel 0 covers cells 0 up to 2.
        double u0 = (x - t) / k, u1 = (x + 1 - t) / k;
        double a = std::max(u0, 0.0), b = std::min(u1, double(n));
        double sum = 0;
        for (int i = int(std::floor(a)); i < b && i < n; i++) {
            double lo = std::max(a, double(i)), hi = std::min(b, double(i + 1));
            if (hi > lo) sum += (hi - lo) * src[ptrdiff_t(i) * stride];
        }
        // A pixel spans 1/k cells, so multiplying by k turns the sum into an average: at k = 0.5,
        // cells of 100 and 200 give 150. Whatever lies outside the source counts as zero, which
        // fades the edges.
        dst[ptrdiff_t(x - x0) * dstStride] = float(sum * k);
    }
}

}  // namespace

// Opens both faces at 16 px at once, so a bad path fails here and not in the middle of a draw.
// These two stay open for the painter's life and are what font() falls back on.
TtfTextPainter::TtfTextPainter(std::string fontPath, std::string boldFontPath) {
    path_[0] = std::move(fontPath);
    path_[1] = std::move(boldFontPath);
    if (TTF_Init() != 0) throw std::runtime_error(std::string("text: SDL_ttf did not start: ") + TTF_GetError());
    const char* setting[2] = {"font.path", "font.boldPath"};
    for (int i = 0; i < 2; i++) {
        TTF_Font* f = TTF_OpenFont(path_[i].c_str(), 16);
        if (!f) {
            // Copied before the calls below can overwrite the SDL error text. The destructor does
            // not run when a constructor throws, so the cleanup has to happen here.
            std::string err = TTF_GetError();
            for (auto& [k, font] : fonts_) TTF_CloseFont(font);
            fonts_.clear();
            TTF_Quit();
            throw std::runtime_error("text: cannot open the " + std::string(i ? "bold " : "") + "font " + path_[i] +
                                     " (" + err + "); set " + setting[i] + " to a TrueType font");
        }
        TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        fonts_[{16, i == 1}] = f;
    }
}

TtfTextPainter::~TtfTextPainter() {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    TTF_Quit();
}

// Returns an open font for the size and weight, opening it on first use. The painter owns it, and
// a later call may close it, so callers ask once and finish with that pointer before asking again.
TTF_Font* TtfTextPainter::font(int px, bool bold) {
    auto key = std::make_pair(px, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    // A zoom sweeps through many sizes; keep the open fonts few.
    if (fonts_.size() >= 48) {
        for (auto it = fonts_.begin(); it != fonts_.end();) {
            // The 16 px pair is spared because the fallback below looks it up with at(), which
            // throws on a missing key.
            if (it->first.first != 16) TTF_CloseFont(it->second), it = fonts_.erase(it);
            else ++it;
        }
        lines_.clear();
        lineBytes_ = 0;
    }
    TTF_Font* f = TTF_OpenFont(path_[bold].c_str(), px);
    if (!f) return fonts_.at({16, bold});  // opened once already: only memory can fail here
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f;
    return f;
}

// Gives the coverage mask of one line, rendering it on a miss. The reference points into the map
// and dies when the cache is cleared, so use it before calling line() or font() again. A failed
// render is stored as a 0 by 0 mask, which draws nothing.
const TtfTextPainter::Mask& TtfTextPainter::line(TTF_Font* f, int px, bool bold, const std::string& text) {
    auto key = std::make_tuple(px, bold, text);
    if (auto it = lines_.find(key); it != lines_.end()) return it->second;
    if (lineBytes_ > kLineCacheBytes) lines_.clear(), lineBytes_ = 0;
    Mask m;
    // The text is rendered in white because only its alpha is kept; the field's colour is applied
    // when the mask is blended, so one mask serves every colour.
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), SDL_Color{255, 255, 255, 255})) {
        SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? s
                                : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb) {
            m.w = argb->w, m.h = argb->h;
            m.a.resize(size_t(m.w) * m.h);
            SDL_LockSurface(argb);
            for (int y = 0; y < m.h; y++) {
                // Rows are stepped by pitch, in bytes, because a surface may pad its rows beyond w
                // * 4.
                auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < m.w; x++) m.a[size_t(y) * m.w + x] = uint8_t(row[x] >> 24);
            }
            SDL_UnlockSurface(argb);
            if (argb != s) SDL_FreeSurface(argb);
        }
        SDL_FreeSurface(s);
    }
    // The fixed 64 makes even an empty mask count, so entries without pixels cannot pile up
    // unnoticed.
    lineBytes_ += m.a.size() + text.size() + 64;
    return lines_.emplace(key, std::move(m)).first->second;
}

// Text that is empty or cannot be measured counts as 0 wide and therefore fits any box. The copy
// supplies the terminating zero that a string_view lacks.
int TtfTextPainter::widthOf(TTF_Font* f, std::string_view s) {
    measured_ += s.size();
    std::string text(s);
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

size_t TtfTextPainter::fittingCut(TTF_Font* f, std::string_view s, size_t from, int maxWidth) {
    // Moves a byte index forward past UTF-8 continuation bytes (10xxxxxx), so a cut never splits a
    // character: inside a two-byte character at 0 and 1, index 1 becomes 2.
    auto boundary = [&](size_t i) {
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
        return std::min(i, s.size());
    };
    auto fits = [&](size_t to) { return widthOf(f, s.substr(from, to - from)) <= maxWidth; };
    // At least one character a line, even one wider than the box.
    size_t lo = boundary(from + 1);
    if (lo >= s.size() || !fits(lo)) return lo;
    // Gallop to a cut that no longer fits, then halve the gap: each line costs a few
    // measurements of about its own length, so a long word lays out in linear time.
    size_t step = 16, hi;
    // Starting from lo = 1 in plain ASCII, this tries 17, 49, then 113. If 113 is too wide, the
    // search goes on between 49 and 113.
    for (;;) {
        hi = boundary(lo + step);
        if (!fits(hi)) break;
        if (hi >= s.size()) return hi;
        lo = hi;
        step *= 2;
    }
    // Here lo fits and hi does not, and both lie on character boundaries. The loop ends once no
    // boundary is left between them.
    while (true) {
        size_t mid = boundary(lo + (hi - lo) / 2);
        if (mid <= lo || mid >= hi) {
            // Past the middle only the rest of one character: take the first boundary inside.
            mid = 0;
            for (size_t i = lo + 1; i < hi && !mid; ++i)
                if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) mid = i;
            if (!mid) return lo;
        }
        if (fits(mid)) lo = mid;
        else hi = mid;
    }
}

// Returns at least one line: empty text gives one empty line, and a trailing newline adds an empty
// line at the end.
std::vector<std::string> TtfTextPainter::wrapPx(TTF_Font* f, const std::string& text, int maxWidth) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.pop_back();
        if (widthOf(f, para) <= maxWidth) {
            out.push_back(para);
        } else {
            std::string cur;
            size_t p = 0;
            // The test includes the end itself, so a trailing space yields one last empty word and
            // the loop leaves through the break below.
            while (p <= para.size()) {
                size_t sp = para.find(' ', p);
                std::string word = para.substr(p, sp == std::string::npos ? std::string::npos : sp - p);
                std::string cand = cur.empty() ? word : cur + " " + word;
                if (cur.empty() || widthOf(f, cand) <= maxWidth) {
                    cur = std::move(cand);
                } else {
                    out.push_back(cur);
                    cur = word;
                }
                // A word wider than the box breaks between characters.
                size_t from = 0;
                // Full-width pieces go out as lines of their own, while the remainder stays in cur
                // so that the next words can follow it on the same line.
                for (size_t cut; (cut = fittingCut(f, cur, from, maxWidth)) < cur.size(); from = cut)
                    out.push_back(cur.substr(from, cut - from));
                if (from > 0) cur.erase(0, from);
                if (sp == std::string::npos) break;
                p = sp + 1;
            }
            out.push_back(cur);
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

std::vector<std::string> TtfTextPainter::wrap(const std::string& text, double size, bool bold, double boxWidth,
                                              double scale) {
    // Size 12 at scale 1.5 gives 18 px and s = 1.5, so a box 100 wide leaves floor(96 * 1.5) = 144
    // px for text. Since size is a divisor, it must not be zero.
    int px = std::clamp(int(std::lround(size * scale)), 1, kMaxPx);
    double s = px / size;
    return wrapPx(font(px, bold), text, std::max(1, int(std::floor((boxWidth - 4) * s))));
}

double TtfTextPainter::measure(const std::string& line, double size, bool bold, double scale) {
    int px = std::clamp(int(std::lround(size * scale)), 1, kMaxPx);
    // Goes back from font pixels to field units: 90 px measured at 18 px for size 12 is 60 units.
    return widthOf(font(px, bold), line) * size / px;
}

void TtfTextPainter::draw(rt::Raster& out, const rt::TextField& field, const rt::Matrix& m, double alpha) {
    const rt::TextDef& st = field.style;
    const std::string& text = field.text();
    if (text.empty() || !(alpha > 0) || st.color.a == 0 || st.w <= 0 || st.h <= 0 || !(st.size > 0)) return;
    double scale = std::hypot(m.c, m.d);  // glyph height follows the vertical scale
    if (!(scale > 0)) return;
    int px = int(std::lround(st.size * scale));
    if (px < 1) return;
    px = std::min(px, kMaxPx);
    TTF_Font* f = font(px, st.bold);
    // Rounding px makes s differ slightly from scale. Size 11 at 1.5 is 16.5, rendered at 17, and
    // the matrix below shrinks the result by 16.5 / 17.
    const double s = px / st.size;  // font pixels per field unit
    const double boxW = st.w * s, boxH = st.h * s, gutter = 2 * s;
    auto lines = wrapPx(f, text, std::max(1, int(std::floor(boxW - 2 * gutter))));

    // Only the part of the box that lands on the raster gets a mask.
    const rt::Matrix toFontPx = m * rt::Matrix{1 / s, 0, 0, 1 / s, 0, 0};
    rt::Rect seen = toFontPx.inverted().apply(rt::Rect{0, 0, double(out.width()), double(out.height())});
    // The 2 px margin keeps the neighbours that resampling reads at the raster's edge; the box
    // still limits the result, so text beyond it is cut off.
    int mx0 = int(std::floor(std::max(0.0, seen.x - 2))), my0 = int(std::floor(std::max(0.0, seen.y - 2)));
    int mx1 = int(std::ceil(std::min(boxW, seen.x + seen.w + 2)));
    int my1 = int(std::ceil(std::min(boxH, seen.y + seen.h + 2)));
    if (mx1 <= mx0 || my1 <= my0) return;
    const int mw = mx1 - mx0, mh = my1 - my0;
    std::vector<uint8_t> canvas(size_t(mw) * mh, 0);

    const int skip = TTF_FontLineSkip(f), height = TTF_FontHeight(f);
    for (size_t i = 0; i < lines.size(); i++) {
        int y = int(std::lround(gutter)) + int(i) * skip;
        if (y >= my1) break;
        if (y + height <= my0 || lines[i].empty()) continue;
        const Mask& g = line(f, px, st.bold, lines[i]);
        double x = st.align == rt::Align::Left    ? gutter
                   : st.align == rt::Align::Right ? boxW - gutter - g.w
                                                  : (boxW - g.w) / 2;
        int gx = int(std::lround(x)) - mx0, gy = y - my0;
        for (int r = std::max(0, -gy); r < g.h && gy + r < mh; r++) {
            const uint8_t* src = g.a.data() + size_t(r) * g.w;
            uint8_t* dst = canvas.data() + size_t(gy + r) * mw;
            // Neighbouring lines may overlap when the line skip is less than the font height, so
            // coverage is added and held at 255 instead of wrapping round.
            for (int c = std::max(0, -gx); c < g.w && gx + c < mw; c++)
                dst[gx + c] = uint8_t(std::min(255, dst[gx + c] + src[c]));
        }
    }

    const rt::Matrix g = toFontPx * rt::Matrix{1, 0, 0, 1, double(mx0), double(my0)};
    const bool axisAligned = std::abs(g.b) < 1e-9 && std::abs(g.c) < 1e-9 && g.a > 0 && g.d > 0;
    // At unit scale the offset is rounded to whole pixels and the mask copied, which keeps the
    // glyph edges as rendered.
    if (axisAligned && std::abs(g.a - 1) < 1e-6 && std::abs(g.d - 1) < 1e-6) {
        out.blendMask(int(std::lround(g.tx)), int(std::lround(g.ty)), mw, mh, canvas.data(), mw, st.color, alpha);
        return;
    }
    rt::Rect dev = g.apply(rt::Rect{0, 0, double(mw), double(mh)});
    int X0 = std::max(0, int(std::floor(dev.x))), Y0 = std::max(0, int(std::floor(dev.y)));
    int X1 = std::min(out.width(), int(std::ceil(dev.x + dev.w)));
    int Y1 = std::min(out.height(), int(std::ceil(dev.y + dev.h)));
    if (X1 <= X0 || Y1 <= Y0) return;
    const int dw = X1 - X0, dh = Y1 - Y0;
    std::vector<uint8_t> result(size_t(dw) * dh, 0);
    if (axisAligned) {
        // The window's stretch: a separable area average keeps the strokes even.
        std::vector<float> src(canvas.begin(), canvas.end()), rows(size_t(mh) * dw), cols(size_t(dh) * dw);
        for (int r = 0; r < mh; r++)
            resampleLine(src.data() + size_t(r) * mw, mw, 1, g.a, g.tx, X0, X1, rows.data() + size_t(r) * dw, 1);
        for (int c = 0; c < dw; c++) resampleLine(rows.data() + c, mh, dw, g.d, g.ty, Y0, Y1, cols.data() + c, dw);
        for (size_t i = 0; i < result.size(); i++) result[i] = uint8_t(std::clamp(std::lround(cols[i]), 0L, 255L));
    } else {
        const rt::Matrix inv = g.inverted();
        auto at = [&](int x, int y) -> float {
            return x < 0 || y < 0 || x >= mw || y >= mh ? 0.f : float(canvas[size_t(y) * mw + x]);
        };
        for (int y = Y0; y < Y1; y++)
            for (int x = X0; x < X1; x++) {
                rt::Point p = inv.apply(rt::Point{x + 0.5, y + 0.5});
                // Samples sit at cell centres, so device pixel centres are mapped back and shifted
                // by half a cell.
                double u = p.x - 0.5, v = p.y - 0.5;
                int iu = int(std::floor(u)), iv = int(std::floor(v));
                // Index -1 is let through because its right or lower neighbour is cell 0, and that
                // blend with zero softens the outer edge.
                if (iu < -1 || iv < -1 || iu >= mw || iv >= mh) continue;
                float fu = float(u - iu), fv = float(v - iv);
                float top = at(iu, iv) + (at(iu + 1, iv) - at(iu, iv)) * fu;
                float bot = at(iu, iv + 1) + (at(iu + 1, iv + 1) - at(iu, iv + 1)) * fu;
                result[size_t(y - Y0) * dw + (x - X0)] = uint8_t(std::clamp(std::lround(top + (bot - top) * fv), 0L, 255L));
            }
    }
    out.blendMask(X0, Y0, dw, dh, result.data(), dw, st.color, alpha);
}

}  // namespace platform
