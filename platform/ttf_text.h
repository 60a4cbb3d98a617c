#pragma once
// Text fields drawn with SDL_ttf into the software raster.
//
// A field's box is (0, 0, w, h) in its own coordinates, with a 2-unit gutter inside; lines break
// at '\n' and wrap at spaces to the box width (a word wider than the box breaks anywhere).
// Glyphs are rendered at the font size times the field's on-screen scale, so zoomed text stays
// sharp, and then placed through the field's matrix: a plain offset is copied as is, a stretch
// (the window's exact fit) is resampled along x, a rotation is resampled both ways.
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "runtime/render/renderer.h"

namespace platform {

class TtfTextPainter : public rt::TextPainter {
public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // Throws std::runtime_error naming the path (and the font.path / font.boldPath setting) when a
    // font cannot be opened.
    explicit TtfTextPainter(std::string fontPath = kDefaultFont, std::string boldFontPath = kDefaultBoldFont);
    ~TtfTextPainter() override;
    TtfTextPainter(const TtfTextPainter&) = delete;
    TtfTextPainter& operator=(const TtfTextPainter&) = delete;

    void draw(rt::Raster& out, const rt::TextField& field, const rt::Matrix& toDevice, double alpha) override;

    // The lines `text` breaks into in a field of that font size and box width, at a scale.
    std::vector<std::string> wrap(const std::string& text, double size, bool bold, double boxWidth, double scale = 1);
    // Width of one line of text in field units.
    double measure(const std::string& line, double size, bool bold, double scale = 1);
    // Bytes of text measured so far: what laying text out costs, for tests.
    size_t measuredBytes() const { return measured_; }

private:
    struct Mask {
        int w = 0, h = 0;
        std::vector<uint8_t> a;
    };
    TTF_Font* font(int px, bool bold);
    const Mask& line(TTF_Font* f, int px, bool bold, const std::string& text);
    std::vector<std::string> wrapPx(TTF_Font* f, const std::string& text, int maxWidth);
    int widthOf(TTF_Font* f, std::string_view s);
    // The end of the longest run of whole characters from `from` that fits in maxWidth (at least one).
    size_t fittingCut(TTF_Font* f, std::string_view s, size_t from, int maxWidth);

    std::string path_[2];
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::tuple<int, bool, std::string>, Mask> lines_;
    size_t lineBytes_ = 0;
    size_t measured_ = 0;
};

}  // namespace platform
