/*
 * Checks font loading, line wrapping and drawing of text fields. Wrapping is tested on the
 * returned lines and on a running count of measured bytes. Drawing is tested without reference
 * images: a field is drawn on a white raster, and the bounds and number of the non-white pixels
 * are compared with its box or with a second drawing. Most tests share one painter per suite, so
 * they compare changes in its counter, not totals.
 */
#include "platform/ttf_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <ostream>

#include "temp_dir.h"

namespace platform {
namespace {

// The static painter is made and deleted once for each suite that uses this fixture, the
// parameterised one below included. Suites run one after another, so one pointer serves them all.
class TextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { painter = new TtfTextPainter(); }
    static void TearDownTestSuite() { delete painter, painter = nullptr; }
    static TtfTextPainter* painter;

    std::shared_ptr<rt::TextField> field(const std::string& text, double w = 300, double h = 40, double size = 20) {
        auto f = std::make_shared<rt::TextField>();
        f->style.w = w, f->style.h = h, f->style.size = size;
        f->style.color = rt::Color::rgb(0x000000);
        f->setText(text);
        return f;
    }
};
TtfTextPainter* TextTest::painter = nullptr;

// Bounds of the pixels that are not white.
struct Ink {
    // Starts inside out so that the first inked pixel sets all four bounds. With no ink the bounds
    // stay that way and w() is hugely negative, so check count before trusting the sizes.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
    // Both bounds are inclusive, hence the 1: ink from column 3 to column 5 is 3 wide.
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
    double cx() const { return (x0 + x1) / 2.0; }
};

// Alpha is masked off, so only colour decides. Faint antialiased edges count as ink too.
Ink ink(const rt::Raster& r) {
    Ink k;
    for (int y = 0; y < r.height(); y++)
        for (int x = 0; x < r.width(); x++)
            if ((r.at(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                k.x0 = std::min(k.x0, x), k.x1 = std::max(k.x1, x);
                k.y0 = std::min(k.y0, y), k.y1 = std::max(k.y1, y);
                k.count++;
            }
    return k;
}

rt::Raster white(int w, int h) {
    rt::Raster r(w, h);
    r.clear(rt::Color::rgb(0xFFFFFF));
    return r;
}

TEST(TextFonts, AMissingFontNamesThePathAndTheSetting) {
    try {
        TtfTextPainter p("/no/such/font.ttf");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("/no/such/font.ttf"), std::string::npos) << m;
        EXPECT_NE(m.find("font.path"), std::string::npos) << m;
    }
    try {
        // The regular font is the default one here, so the error has to come from the bold path.
        TtfTextPainter p(TtfTextPainter::kDefaultFont, "/no/such/bold.ttf");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("/no/such/bold.ttf"), std::string::npos) << m;
        EXPECT_NE(m.find("font.boldPath"), std::string::npos) << m;
    }
}

TEST(TextFonts, AFileThatIsNoFontIsRefused) {
    testing::TempDir dir;
    testing::writeFile(dir.file("fake.ttf"), "not a font at all");
    EXPECT_THROW(TtfTextPainter p(dir.file("fake.ttf")), std::runtime_error);
}

struct WrapCase {
    const char* name;
    std::string text;
    std::string widest;  // the box is just wide enough for this line (and its gutters)
    std::vector<std::string> lines;
};
// Shown by CTest next to the test name.
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

class TextWrap : public TextTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TextWrap, BreaksAtNewlinesAndSpaces) {
    const auto& c = GetParam();
    // Adds the 2-pixel gutter on both sides, then half a pixel so that rounding cannot push the
    // widest line over the limit.
    double width = painter->measure(c.widest, 20, false) + 4 + 0.5;
    EXPECT_EQ(painter->wrap(c.text, 20, false, width), c.lines);
}

// A space at a break belongs to neither line. A word too wide for the box is cut where it stops
// fitting: ten letters in a box for three give 3, 3, 3 and 1.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextWrap,
    ::testing::Values(WrapCase{"fits", "Door seven", "Door seven", {"Door seven"}},
                      WrapCase{"newlines", "one\ntwo\n\nfour", "four", {"one", "two", "", "four"}},
                      WrapCase{"crlf", "one\r\ntwo", "one", {"one", "two"}},
                      WrapCase{"wraps_words", "open the red door now", "open the", {"open the", "red door", "now"}},
                      WrapCase{"word_per_line", "aaaa bbbb cccc", "bbbb", {"aaaa", "bbbb", "cccc"}},
                      WrapCase{"long_word_breaks", "mmmmmmmmmm", "mmm", {"mmm", "mmm", "mmm", "m"}},
                      WrapCase{"paragraphs_wrap_alone", "open the red\ndoor", "open the", {"open the", "red", "door"}},
                      WrapCase{"empty", "", "", {""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, WrappingNeverSplitsACharacter) {
    std::string word;
    for (int i = 0; i < 12; i++) word += "\xc3\xa9";  // é
    auto lines = painter->wrap(word, 20, false, 50);
    ASSERT_GT(lines.size(), 1u);
    std::string joined;
    for (auto& l : lines) {
        ASSERT_FALSE(l.empty());
        // Each character here is two bytes in UTF-8, so an odd length would mean a break in the
        // middle of one.
        EXPECT_EQ(l.size() % 2, 0u) << l;
        joined += l;
    }
    EXPECT_EQ(joined, word);
}

// One long word once took seconds to lay out: the cost, in bytes measured, grows with the
// text's length, not with its square, whether it is one word or many.
TEST_F(TextTest, LayoutCostGrowsLinearlyWithTheText) {
    auto cost = [&](const std::string& text, std::vector<std::string>* lines = nullptr) {
        // The counter keeps growing over the painter's life, so the cost of one call is the
        // difference around it.
        size_t before = painter->measuredBytes();
        auto l = painter->wrap(text, 20, false, 200);
        if (lines) *lines = l;
        return double(painter->measuredBytes() - before);
    };
    // One endless word, many short words, and one endless word of two-byte characters.
    for (std::string unit : {"m", "mmmm ", "\xc3\xa9"}) {
        SCOPED_TRACE(unit);
        std::string small, big;
        while (small.size() < 20000) small += unit;
        while (big.size() < 80000) big += unit;
        std::vector<std::string> lines;
        double c1 = cost(small), c4 = cost(big, &lines);
        // The text is four times as long: linear cost gives a ratio near 4, quadratic cost near
        // 16, and 6 separates them with some slack.
        EXPECT_LT(c4 / c1, 6.0) << c1 << " then " << c4;
        // The ratio alone would pass a cost that is linear but huge, so the work per byte of text
        // is limited as well.
        EXPECT_LT(c4 / double(big.size()), 64.0);
        // Wrapping drops the spaces at breaks, so the texts are compared with all spaces removed.
        auto letters = [](std::string t) {
            t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
            return t;
        };
        std::string joined;
        for (auto& l : lines) joined += l;
        EXPECT_EQ(letters(joined), letters(big)) << "the text changed";
    }
}

TEST_F(TextTest, DrawsInTheFieldsColourInsideItsBox) {
    auto f = field("Hundred", 200, 40);
    f->style.color = rt::Color::rgb(0xFF0000);
    auto out = white(300, 100);
    painter->draw(out, *f, rt::Matrix{1, 0, 0, 1, 50, 30}, 1);
    Ink k = ink(out);
    ASSERT_GT(k.count, 50);
    // The matrix moves the 200 by 40 box to x 50 to 250 and y 30 to 70; the 2 is the gutter.
    EXPECT_GE(k.x0, 50 + 2);
    EXPECT_LE(k.x1, 250);
    EXPECT_GE(k.y0, 30 + 2);
    EXPECT_LE(k.y1, 70);
    // Somewhere the glyphs are solid red.
    bool red = false;
    // Edge pixels blend with the white behind them, so it is enough to find one pixel of the pure
    // colour.
    for (int y = k.y0; y <= k.y1; y++)
        for (int x = k.x0; x <= k.x1; x++) red |= (out.at(x, y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_TRUE(red);
}

TEST_F(TextTest, TransparentOrEmptyDrawsNothing) {
    auto out = white(200, 60);
    painter->draw(out, *field("Hidden"), rt::Matrix{}, 0);
    painter->draw(out, *field(""), rt::Matrix{}, 1);
    auto clear = field("Clear");
    // Transparency in the field's own colour must count just as the alpha argument of draw() does.
    clear->style.color.a = 0;
    painter->draw(out, *clear, rt::Matrix{}, 1);
    EXPECT_EQ(ink(out).count, 0);
}

TEST_F(TextTest, AlignmentMovesTheLineWithinTheBox) {
    double centre[3];
    rt::Align aligns[3] = {rt::Align::Left, rt::Align::Center, rt::Align::Right};
    for (int i = 0; i < 3; i++) {
        auto f = field("Key", 300, 40);
        f->style.align = aligns[i];
        auto out = white(300, 40);
        painter->draw(out, *f, rt::Matrix{}, 1);
        centre[i] = ink(out).cx();
    }
    // The box is 300 wide, so centred ink lies around 150, and a short word at either side keeps
    // its middle within 60 of that edge.
    EXPECT_LT(centre[0], 60);
    EXPECT_NEAR(centre[1], 150, 3);
    EXPECT_GT(centre[2], 240);
}

TEST_F(TextTest, TextBeyondTheBoxIsCut) {
    auto f = field("one\ntwo\nthree\nfour", 200, 30);
    // Far taller than the box, so ink can stop above row 30 only if the box cuts it, not the
    // raster.
    auto out = white(200, 200);
    painter->draw(out, *f, rt::Matrix{}, 1);
    EXPECT_LT(ink(out).y1, 30);
}

TEST_F(TextTest, ScaledTextGrowsWithTheScale) {
    auto f = field("Gear", 200, 40);
    auto small = white(400, 200), big = white(400, 200);
    painter->draw(small, *f, rt::Matrix{}, 1);
    painter->draw(big, *f, rt::Matrix{2, 0, 0, 2, 0, 0}, 1);
    Ink s = ink(small), b = ink(big);
    // Hinting rounds each size on its own: close to twice, not exactly.
    EXPECT_NEAR(b.h(), 2 * s.h(), 0.15 * 2 * s.h());
    EXPECT_NEAR(b.w(), 2 * s.w(), 0.1 * 2 * s.w());
}

TEST_F(TextTest, AStretchedStageStretchesTheText) {
    auto f = field("Stretch", 300, 40);
    auto plain = white(300, 100), wide = white(600, 100);
    painter->draw(plain, *f, rt::Matrix{}, 1);
    painter->draw(wide, *f, rt::Matrix{2, 0, 0, 1, 0, 0}, 1);
    Ink p = ink(plain), w = ink(wide);
    // Only x is scaled, so the width doubles while the height stays as it was, give or take edge
    // pixels.
    EXPECT_NEAR(w.w(), 2 * p.w(), 4);
    EXPECT_NEAR(w.h(), p.h(), 1);
}

TEST_F(TextTest, RotatedTextTurnsWithItsField) {
    auto f = field("Turned", 200, 30);
    auto out = white(200, 300);
    // A quarter turn: x' = -y + 100, y' = x + 20
    painter->draw(out, *f, rt::Matrix{0, 1, -1, 0, 100, 20}, 1);
    Ink k = ink(out);
    ASSERT_GT(k.count, 30);
    EXPECT_GT(k.h(), 2 * k.w());
    EXPECT_LE(k.x1, 100);
    EXPECT_GE(k.y0, 20);
}

TEST_F(TextTest, BoldIsHeavier) {
    auto regular = field("Bold words"), bold = field("Bold words");
    bold->style.bold = true;
    auto a = white(300, 40), b = white(300, 40);
    painter->draw(a, *regular, rt::Matrix{}, 1);
    painter->draw(b, *bold, rt::Matrix{}, 1);
    // Wider glyphs alone add some ink; the bold text must cover at least 15 percent more pixels.
    EXPECT_GT(ink(b).count, ink(a).count * 1.15);
}

TEST_F(TextTest, AFieldHalfOffTheRasterDrawsItsVisiblePart) {
    auto f = field("Partly seen", 300, 40);
    auto out = white(100, 40);
    // Shifted 40 to the left, the line starts outside the raster. Ink in column 0 shows that
    // drawing carries on right from the edge.
    painter->draw(out, *f, rt::Matrix{1, 0, 0, 1, -40, 0}, 1);
    Ink k = ink(out);
    EXPECT_GT(k.count, 20);
    EXPECT_EQ(k.x0, 0);
}

}  // namespace
}  // namespace platform
