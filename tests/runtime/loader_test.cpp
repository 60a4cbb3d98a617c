/*
 * Checks how .clip text becomes a Library. parseContent adds one text to it, validateLibrary then
 * checks what needs the whole set of symbols, and loadContent reads a directory tree. The sample
 * kGood is compared value by value, then reused as raw material for the truncation and garbage
 * tests. The tables kBad and kValidate feed parameterized tests that compare error messages letter
 * for letter, so a reworded message or a shifted line number fails here. Parsing comes before
 * validation because a symbol may be placed before it is defined. No Library is shared between
 * tests.
 */
#include "runtime/loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace rt {
namespace {

namespace fs = std::filesystem;

// Fixture paths are built by plain string joining with forward slashes, and the tests below
// compare them as text. Changing the form of this path also changes the expected file names and
// messages.
const std::string kFixtures = std::string(DOORS_SOURCE_DIR) + "/tests/fixtures/content";

// Every keyword and every option, once.
const char* kGood = R"(# The hall and its parts.
settings fps=30 size=800x600 root=hall background=#102030
set shop.link "https://example.com/a?b=c"   # trailing comment
set font fonts/Main.ttf

symbol knob class=door.Knob frames=4
  label 1 idle
  label 3 turned
  rect 0 0 10 20 fill=#ff0000 stroke=#00000080 width=2.5 alpha=0.5 frames=2-3
  rrect 1 2 3 4 5 fill=#00ff00 fill2=#0000ff grad=0,0,10,20
  ellipse 0 0 8 6 stroke=#000000 frames=2
  circle 5 5 2 fill=#ffffff frames=3-
  poly 0 0 10 0 5 8 fill=#123456
  line 0 0 4 4 8 0 stroke=#654321 width=3
  path "M 0 0 L 10 0 Q 5 5 0 10 C 1 2 3 4 5 6 Z" fill=#abcdef
end

symbol hall frames=10
  text title 10 20 300 40 "The \"hall\"\nfloor #1" size=24 color=#336699 align=center bold frames=1-5
  text 0 0 50 10 "static"
  place knob as=knob1 100 200 scale=2 rot=45 alpha=0.75 frames=2-9 hidden
    key 4 x=110 scale=1.5,2.5
    # a comment between keys
    key 6 y=220 rot=90 alpha=0.25
  place knob 5 6 scale=1,-1 stopped
  place knob 7 8 goto=3
end
)";

template <class T>
const T& elem(const Symbol& s, size_t i) {
    // Both steps are checked: at() throws when the index is past the end, and std::get throws when
    // the element is of another kind. Either exception fails the test instead of reading wrong
    // memory. The result points into the symbol, so the Library must outlive it.
    return std::get<T>(s.elements.at(i));
}

TEST(Loader, ParsesEveryKeywordAndOption) {
    Library lib;
    parseContent(lib, kGood, "good.clip");
    ASSERT_NO_THROW(validateLibrary(lib));

    EXPECT_EQ(lib.settings.fps, 30);
    EXPECT_EQ(lib.settings.width, 800);
    EXPECT_EQ(lib.settings.height, 600);
    EXPECT_EQ(lib.settings.root, "hall");
    EXPECT_EQ(lib.settings.background, (Color{0x10, 0x20, 0x30, 255}));
    EXPECT_EQ(lib.settingsAt, "good.clip:2");
    // The quotes are gone and the trailing comment is dropped, while the ? and = inside the quoted
    // link stay part of the value and are not taken for an option.
    EXPECT_EQ(lib.values, (std::map<std::string, std::string>{{"font", "fonts/Main.ttf"},
                                                              {"shop.link", "https://example.com/a?b=c"}}));
    // The total counts the raw input, so comments, blank lines and line ends are included.
    EXPECT_EQ(lib.bytesTotal, double(std::string(kGood).size()));
    ASSERT_EQ(lib.symbols.size(), 2u);

    const Symbol& knob = *lib.find("knob");
    EXPECT_EQ(knob.className, "door.Knob");
    EXPECT_EQ(knob.frames, 4);
    EXPECT_EQ(knob.file, "good.clip");
    EXPECT_EQ(knob.line, 6);
    EXPECT_EQ(knob.labels, (std::map<std::string, int>{{"idle", 1}, {"turned", 3}}));
    // Labels are kept in their own map, so the nine lines inside knob give seven elements. The
    // indexes below follow the order of the lines in the text.
    ASSERT_EQ(knob.elements.size(), 7u);

    const auto& rect = elem<ShapeDef>(knob, 0);
    EXPECT_EQ(rect.kind, ShapeKind::Rect);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.w, 10);
    EXPECT_EQ(rect.h, 20);
    EXPECT_TRUE(rect.fill.on);
    EXPECT_FALSE(rect.fill.gradient);
    // Six colour digits leave alpha at 255. The stroke below has eight digits, and its last pair,
    // 80, becomes the alpha.
    EXPECT_EQ(rect.fill.color, (Color{255, 0, 0, 255}));
    EXPECT_TRUE(rect.stroke.on);
    EXPECT_EQ(rect.stroke.color, (Color{0, 0, 0, 0x80}));
    EXPECT_EQ(rect.strokeWidth, 2.5);
    EXPECT_EQ(rect.alpha, 0.5);
    EXPECT_EQ(rect.span.first, 2);
    EXPECT_EQ(rect.span.last, 3);

    const auto& rr = elem<ShapeDef>(knob, 1);
    EXPECT_EQ(rr.kind, ShapeKind::RoundRect);
    EXPECT_EQ(rr.x, 1);
    EXPECT_EQ(rr.y, 2);
    EXPECT_EQ(rr.radius, 5);
    EXPECT_FALSE(rr.stroke.on);
    // The gradient comes from fill2= and grad= together: fill= stays the first colour, fill2= is
    // the second, and grad=0,0,10,20 runs from (0,0) to (10,20).
    EXPECT_TRUE(rr.fill.gradient);
    EXPECT_EQ(rr.fill.color2, (Color{0, 0, 255, 255}));
    EXPECT_EQ(rr.fill.to.x, 10);
    EXPECT_EQ(rr.fill.to.y, 20);
    EXPECT_EQ(rr.span.first, 1);
    EXPECT_EQ(rr.span.last, 0);  // default: all frames

    const auto& el = elem<ShapeDef>(knob, 2);
    EXPECT_EQ(el.kind, ShapeKind::Ellipse);
    EXPECT_FALSE(el.fill.on);
    // No width= was given, so the stroke gets the default width of 1.
    EXPECT_EQ(el.strokeWidth, 1);
    // A single number stands for one frame: frames=2 gives first 2 and last 2, unlike the open
    // form frames=3- further down.
    EXPECT_EQ(el.span.first, 2);
    EXPECT_EQ(el.span.last, 2);

    // A circle is stored as an ellipse in its bounding box. Centre (5,5) with radius 2 gives the
    // corner 5 - 2 = 3 and the size 2 * 2 = 4.
    const auto& circle = elem<ShapeDef>(knob, 3);
    EXPECT_EQ(circle.kind, ShapeKind::Ellipse);
    EXPECT_EQ(circle.x, 3);
    EXPECT_EQ(circle.y, 3);
    EXPECT_EQ(circle.w, 4);
    EXPECT_EQ(circle.h, 4);
    EXPECT_EQ(circle.span.first, 3);
    // An open end is stored as 0, the same value as the default, so code reading a span must treat
    // last == 0 as running to the end and not as a frame number.
    EXPECT_EQ(circle.span.last, 0);

    const auto& poly = elem<ShapeDef>(knob, 4);
    EXPECT_EQ(poly.kind, ShapeKind::Polygon);
    ASSERT_EQ(poly.points.size(), 3u);
    EXPECT_EQ(poly.points[2].x, 5);
    EXPECT_EQ(poly.points[2].y, 8);

    const auto& line = elem<ShapeDef>(knob, 5);
    EXPECT_EQ(line.kind, ShapeKind::Line);
    EXPECT_EQ(line.points.size(), 3u);
    EXPECT_FALSE(line.fill.on);
    EXPECT_EQ(line.strokeWidth, 3);

    const auto& path = elem<ShapeDef>(knob, 6);
    EXPECT_EQ(path.kind, ShapeKind::Path);
    // The count is asserted before indexing, because the checks below read path[1] and path[3]
    // directly.
    ASSERT_EQ(path.path.size(), 5u);
    std::string ops;
    for (const PathCmd& c : path.path) ops += c.op;
    EXPECT_EQ(ops, "MLQCZ");
    EXPECT_EQ(path.path[1].v[0], 10);
    // Numbers are stored in the order written: C 1 2 3 4 5 6 fills v[0] to v[5], so the last slot
    // holds 6.
    EXPECT_EQ(path.path[3].v[5], 6);

    const Symbol& hall = *lib.find("hall");
    EXPECT_EQ(hall.className, "");
    EXPECT_EQ(hall.frames, 10);
    // Two texts and three placements. The key lines add no elements of their own; they are
    // collected in the placement they follow.
    ASSERT_EQ(hall.elements.size(), 5u);

    const auto& title = elem<TextDef>(hall, 0);
    EXPECT_EQ(title.name, "title");
    // In the raw string \" and \n are two characters each, so the loader has to decode them. The #
    // inside the quotes is text and starts no comment.
    EXPECT_EQ(title.text, "The \"hall\"\nfloor #1");
    EXPECT_EQ(title.x, 10);
    EXPECT_EQ(title.h, 40);
    EXPECT_EQ(title.size, 24);
    EXPECT_EQ(title.color, (Color{0x33, 0x66, 0x99, 255}));
    EXPECT_EQ(title.align, Align::Center);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(title.span.last, 5);

    const auto& plain = elem<TextDef>(hall, 1);
    // The name before the coordinates is optional: this line starts with a number, so the name
    // stays empty.
    EXPECT_EQ(plain.name, "");
    EXPECT_EQ(plain.text, "static");
    EXPECT_EQ(plain.align, Align::Left);
    EXPECT_FALSE(plain.bold);

    const auto& k1 = elem<ChildDef>(hall, 2);
    EXPECT_EQ(k1.symbol, "knob");
    EXPECT_EQ(k1.name, "knob1");
    EXPECT_EQ(k1.line, 21);
    EXPECT_EQ(k1.at.x, 100);
    EXPECT_EQ(k1.at.y, 200);
    // One number after scale= sets both axes. Two numbers, as in scale=1,-1 on the next placement,
    // set them separately, and a negative one mirrors that axis.
    EXPECT_EQ(k1.at.scaleX, 2);
    EXPECT_EQ(k1.at.scaleY, 2);
    EXPECT_EQ(k1.at.rotation, 45);
    EXPECT_EQ(k1.at.alpha, 0.75);
    EXPECT_EQ(k1.span.first, 2);
    EXPECT_EQ(k1.span.last, 9);
    EXPECT_FALSE(k1.visible);
    EXPECT_FALSE(k1.stopped);
    // Without goto= the start frame stays unset and tests as false, which is different from
    // holding a frame number. The third placement holds 3.
    EXPECT_FALSE(k1.startFrame);
    ASSERT_EQ(k1.keys.size(), 2u);
    // Values not given carry over from the placement, then from the previous key.
    EXPECT_EQ(k1.keys[0].frame, 4);
    EXPECT_EQ(k1.keys[0].at.x, 110);
    EXPECT_EQ(k1.keys[0].at.y, 200);
    EXPECT_EQ(k1.keys[0].at.scaleX, 1.5);
    EXPECT_EQ(k1.keys[0].at.scaleY, 2.5);
    EXPECT_EQ(k1.keys[0].at.rotation, 45);
    EXPECT_EQ(k1.keys[1].frame, 6);
    // Key 6 gives no x, so it takes 110 from key 4 and not 100 from the placement. Its scale of
    // 2.5 comes from key 4 in the same way.
    EXPECT_EQ(k1.keys[1].at.x, 110);
    EXPECT_EQ(k1.keys[1].at.y, 220);
    EXPECT_EQ(k1.keys[1].at.scaleY, 2.5);
    EXPECT_EQ(k1.keys[1].at.rotation, 90);
    EXPECT_EQ(k1.keys[1].at.alpha, 0.25);

    const auto& k2 = elem<ChildDef>(hall, 3);
    EXPECT_EQ(k2.name, "");
    EXPECT_EQ(k2.at.scaleX, 1);
    EXPECT_EQ(k2.at.scaleY, -1);
    EXPECT_TRUE(k2.visible);
    EXPECT_TRUE(k2.stopped);
    EXPECT_TRUE(k2.keys.empty());

    const auto& k3 = elem<ChildDef>(hall, 4);
    EXPECT_TRUE(k3.stopped);  // goto implies stopped
    EXPECT_EQ(k3.startFrame, 3);
}

TEST(Loader, AcceptsWindowsLineEndsAndByteOrderMark) {
    Library lib;
    // Combines a byte order mark, \r\n line ends, a tab as indent and a last line without a line
    // end. The hex escape \xBF ends at the s of symbol; if the text began with a hex digit, such
    // as the e of end, that letter would be swallowed by the escape.
    parseContent(lib, "\xEF\xBB\xBFsymbol main frames=2\r\n\trect 0 0 1 1 fill=#000000 frames=2\r\nend", "w.clip");
    ASSERT_NE(lib.find("main"), nullptr);
    // frames=2 is the last word before \r, so the number parses only if the carriage return is not
    // part of the word.
    EXPECT_EQ(std::get<ShapeDef>(lib.find("main")->elements.at(0)).span.first, 2);
    // 3 bytes for the mark, 22 for the first line, 37 for the second and 3 for end make 65, with
    // each \r and \n counted.
    EXPECT_EQ(lib.bytesTotal, 65);  // the mark counts: it was read
}

struct BadCase {
    // Used as the last part of the test name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    // A view with a length, because one row holds a NUL byte. Built from a plain literal, that
    // text would stop after 17 bytes, so the row passes its length of 31 explicitly.
    std::string_view text;
    const char* message;
};

class LoaderBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(LoaderBad, GivesExactMessage) {
    Library lib;
    try {
        parseContent(lib, std::string(GetParam().text), "bad.clip");
        // FAIL returns from the test at once, so the checks after the catch run only when the
        // expected error was thrown.
        FAIL() << "no error";
    } catch (const ContentError& e) {
        // Turning what() into a std::string makes this compare characters. EXPECT_EQ on two char
        // pointers would compare addresses.
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    // A file with an error adds nothing.
    EXPECT_TRUE(lib.symbols.empty());
    EXPECT_TRUE(lib.values.empty());
    // Bytes count for accepted text only, so a rejected one must leave the total at 0.
    EXPECT_EQ(lib.bytesTotal, 0);
}

// Messages read file:line: symbol NAME: subject: reason, with - as the name when no symbol is
// open. A missing end is reported at the line that opened the symbol, since there is no better
// line to name. Numbers pass a general range check before the check of their own option: fps=1e300
// fails the first with the text as written, while fps=1000 passes it and then fails 1..240.
const BadCase kBad[] = {
    {"UnknownKeyword", "symbol s\n  recct 0 0 1 1 fill=#000000\nend\n", "bad.clip:2: symbol s: recct: unknown keyword"},
    {"UnknownTopKeyword", "sprite s\n", "bad.clip:1: symbol -: sprite: unknown keyword"},
    {"ShapeOutsideSymbol", "\nrect 0 0 1 1 fill=#000000\n", "bad.clip:2: symbol -: rect: outside a symbol"},
    {"EndOutsideSymbol", "end\n", "bad.clip:1: symbol -: end: outside a symbol"},
    {"UnknownOption", "symbol s\n rect 0 0 1 1 fill=#000000 colour=#ffffff\nend",
     "bad.clip:2: symbol s: colour: unknown option for rect"},
    {"MalformedNumber", "symbol s\n rect 0 0 12abc 1 fill=#000000\nend", "bad.clip:2: symbol s: rect: bad number \"12abc\""},
    {"MalformedFrameCount", "symbol s frames=1.5\nend", "bad.clip:1: symbol s: frames: bad whole number \"1.5\""},
    {"ZeroFrames", "symbol s frames=0\nend", "bad.clip:1: symbol s: frames: frame count 0 is outside 1..100000"},
    {"MissingEnd", "symbol s\n rect 0 0 1 1 fill=#000000\n\n", "bad.clip:1: symbol s: end: missing: the file ends inside the symbol"},
    {"NestedSymbol", "symbol a\nsymbol b\nend\nend\n", "bad.clip:2: symbol a: symbol: nested symbol \"b\"; end a first"},
    {"DuplicateSymbol", "symbol a\nend\nsymbol a\nend\n", "bad.clip:3: symbol a: symbol: defined again (first at bad.clip:1)"},
    {"ClassTwice", "symbol s class=A class=B\nend", "bad.clip:1: symbol s: class: given twice"},
    {"SpanOutside", "symbol door frames=13\n rect 0 0 1 1 fill=#000000 frames=3-20\nend",
     "bad.clip:2: symbol door: frames: span 3-20 is outside 1..13"},
    {"SpanBackwards", "symbol s frames=9\n text 0 0 1 1 \"x\" frames=5-3\nend", "bad.clip:2: symbol s: frames: span 5-3 runs backwards"},
    {"LabelOutside", "symbol s frames=2\n label 3 x\nend", "bad.clip:2: symbol s: label: frame 3 is outside 1..2"},
    {"LabelTwice", "symbol s frames=3\n label 1 a\n label 2 a\nend", "bad.clip:3: symbol s: label: a already names frame 1"},
    {"NoPaint", "symbol s\n rect 0 0 1 1\nend", "bad.clip:2: symbol s: rect: needs fill= or stroke="},
    {"LineWithFill", "symbol s\n line 0 0 1 1 fill=#000000 stroke=#000000\nend",
     "bad.clip:2: symbol s: fill: a line cannot have a fill"},
    {"BadColour", "symbol s\n rect 0 0 1 1 fill=#12345\nend",
     "bad.clip:2: symbol s: fill: bad colour \"#12345\" (use #rrggbb or #rrggbbaa)"},
    {"GradientWithoutSecondColour", "symbol s\n rect 0 0 1 1 fill=#000000 grad=0,0,1,1\nend",
     "bad.clip:2: symbol s: grad: needs fill2="},
    {"AlphaOutside", "symbol s\n circle 0 0 1 fill=#000000 alpha=2\nend", "bad.clip:2: symbol s: alpha: 2 is outside 0..1"},
    {"NegativeSize", "symbol s\n ellipse 0 0 -1 1 fill=#000000\nend", "bad.clip:2: symbol s: ellipse: a size is negative"},
    {"PolyTooFewPoints", "symbol s\n poly 0 0 1 1 fill=#000000\nend", "bad.clip:2: symbol s: poly: expects at least 3 X Y pairs"},
    {"PathBadCommand", "symbol s\n path \"M 0 0 X 1 1\" fill=#000000\nend",
     "bad.clip:2: symbol s: path: expected a command M, L, Q, C or Z, got \"X\""},
    {"PathNotFromM", "symbol s\n path \"L 1 1\" stroke=#000000\nend", "bad.clip:2: symbol s: path: must start with M"},
    {"PathShort", "symbol s\n path \"M 0 0 C 1 2 3\" stroke=#000000\nend", "bad.clip:2: symbol s: path: C needs 6 numbers"},
    {"KeyNotAfterPlace", "symbol s\n rect 0 0 1 1 fill=#000000\n key 1 x=1\nend",
     "bad.clip:3: symbol s: key: must follow a place or another key"},
    {"KeyNotIncreasing", "symbol s frames=9\n place t 0 0\n key 5 x=1\n key 5 x=2\nend",
     "bad.clip:4: symbol s: key: frame 5 is not after the previous key's frame 5"},
    {"KeyOutsideSpan", "symbol s frames=9\n place t 0 0 frames=2-4\n key 6 x=1\nend",
     "bad.clip:3: symbol s: key: frame 6 is outside the place's frames 2..4"},
    {"FlagWithValue", "symbol s\n place t 0 0 hidden=1\nend", "bad.clip:2: symbol s: hidden: is a flag and takes no value"},
    {"GotoZero", "symbol s\n place t 0 0 goto=0\nend", "bad.clip:2: symbol s: goto: frame 0 is below 1"},
    {"UnquotedText", "symbol s\n text 0 0 1 1 hello\nend", "bad.clip:2: symbol s: text: the text must be quoted"},
    {"UnclosedQuote", "symbol s\n text 0 0 1 1 \"open\nend", "bad.clip:2: symbol s: text: the quoted text has no closing quote"},
    {"UnknownEscape", "symbol s\n text 0 0 1 1 \"a\\tb\"\nend", "bad.clip:2: symbol s: text: unknown escape \\t"},
    {"SettingsTwice", "settings fps=24\nsettings size=10x10\n", "bad.clip:2: symbol -: settings: given again (first at bad.clip:1)"},
    {"SettingsBadSize", "settings size=1400*800\n", "bad.clip:1: symbol -: size: expected WxH, got \"1400*800\""},
    {"SetInsideSymbol", "symbol s\n set a b\nend", "bad.clip:2: symbol s: set: only allowed outside a symbol"},
    // Numbers the game cannot run or draw with.
    {"FpsHuge", "settings fps=1e300\n", "bad.clip:1: symbol -: fps: number \"1e300\" is outside -1000000..1000000"},
    {"FpsPastTheTickLimit", "settings fps=2147483648\n", "bad.clip:1: symbol -: fps: number \"2147483648\" is outside -1000000..1000000"},
    {"FpsTooHigh", "settings fps=1000\n", "bad.clip:1: symbol -: fps: 1000 is outside 1..240"},
    {"FpsTooLow", "settings fps=0.01\n", "bad.clip:1: symbol -: fps: 0.01 is outside 1..240"},
    {"StageTooWide", "settings size=2147483648x800\n",
     "bad.clip:1: symbol -: size: number \"2147483648\" is outside -1000000..1000000"},
    {"StageTooBig", "settings size=100000x100000\n", "bad.clip:1: symbol -: size: 100000x100000 is not whole numbers within 1..4096"},
    {"StageFractional", "settings size=800.5x600\n", "bad.clip:1: symbol -: size: 800.5x600 is not whole numbers within 1..4096"},
    {"CoordinateHuge", "symbol s\n rect 1e300 0 1 1 fill=#000000\nend",
     "bad.clip:2: symbol s: rect: number \"1e300\" is outside -1000000..1000000"},
    {"ScaleHuge", "symbol s\n place t 0 0 scale=1e7\nend", "bad.clip:2: symbol s: scale: number \"1e7\" is outside -1000000..1000000"},
    // Control bytes are shown, not sent to the terminal, and a NUL does not cut the message.
    {"NulInKeyword", std::string_view("symbol main\n rect\0x 0 0 1 1\nend", 31), "bad.clip:2: symbol main: rect\\x00x: unknown keyword"},
    {"EscapeInKeyword", "\x1b[31mred\n", "bad.clip:1: symbol -: \\x1b[31mred: unknown keyword"},
};

// The lambda gives each row its own name in the test output, so one row can be picked with a
// filter. Without it the rows would be numbered, and inserting one would rename those after it.
INSTANTIATE_TEST_SUITE_P(Table, LoaderBad, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

struct ValidateCase {
    const char* name;
    const char* text;
    const char* message;
};

class LoaderValidate : public ::testing::TestWithParam<ValidateCase> {};

TEST_P(LoaderValidate, GivesExactMessage) {
    Library lib;
    // Parsing stands outside the try on purpose of the table: its rows must parse, and a
    // ContentError thrown here fails the test instead of being compared with the expected message.
    parseContent(lib, GetParam().text, "v.clip");
    try {
        validateLibrary(lib);
        FAIL() << "no error";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// These faults show only once the symbols are known together. In GotoPastChildFrames knob is
// defined after main, so parsing has to accept the name unresolved. Without a settings line the
// root is main and the place is given as <settings>:0. A loop is reported at the placement that
// closes it and lists only the loop: main leads to a but is not in a -> b -> a.
const ValidateCase kValidate[] = {
    {"UnknownPlacedSymbol", "symbol main\n rect 0 0 1 1 fill=#000000\n place ghost 1 2\nend",
     "v.clip:3: symbol main: place: unknown symbol ghost"},
    {"RootMissing", "settings root=hall\nsymbol main\nend", "v.clip:1: symbol -: root: symbol hall is not defined"},
    {"DefaultRootMissing", "symbol other\nend", "<settings>:0: symbol -: root: symbol main is not defined"},
    {"GotoPastChildFrames", "symbol main\n place knob 0 0 goto=5\nend\nsymbol knob frames=3\nend",
     "v.clip:2: symbol main: goto: frame 5 is outside knob's 1..3"},
    {"PlacesItself", "symbol main\n place main 0 0\nend", "v.clip:2: symbol main: place: places itself: main -> main"},
    {"PlacesItselfThroughOthers",
     "symbol main\n place a 0 0\nend\nsymbol a\n place b 0 0\nend\nsymbol b\n rect 0 0 1 1 fill=#000000\n place a 0 0\nend",
     "v.clip:9: symbol b: place: places itself: a -> b -> a"},
};

// A chain of symbols, each placing the next `fanOut` times: s0 places s1, ... up to s<n-1>.
std::string chain(int n, int fanOut) {
    std::string t = "symbol main\n place s0 0 0\nend\n";
    for (int i = 0; i < n; ++i) {
        t += "symbol s" + std::to_string(i) + "\n";
        // The last symbol places nothing. Otherwise the chain would end in an unknown symbol and
        // fail for that reason instead.
        if (i + 1 < n)
            for (int k = 0; k < fanOut; ++k) t += " place s" + std::to_string(i + 1) + " 0 0\n";
        t += "end\n";
    }
    return t;
}

TEST(Loader, RefusesTreesTooDeepOrTooBigToBuild) {
    struct Case {
        int n, fanOut;
        const char* message;
    } cases[] = {
        // Building recurses once per level: a long chain would run out of stack.
        {20000, 1, "chain.clip:59810: symbol s19935: place: clips nest 65 deep here, more than 64"},
        // Each symbol placing the next twice asks for 2^39 clips.
        {40, 2, "chain.clip:94: symbol s22: place: builds more than 200000 clips by here"},
    };
    for (const Case& c : cases) {
        Library lib;
        parseContent(lib, chain(c.n, c.fanOut), "chain.clip");
        try {
            validateLibrary(lib);
            // ADD_FAILURE lets the loop go on, so the second case still runs when the first one
            // fails.
            ADD_FAILURE() << "no error for " << c.n << "x" << c.fanOut;
        } catch (const ContentError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Up to the limits, the tree is fine.
    Library ok;
    // main and s0 to s62 make 64 levels, exactly the limit. One more symbol would be refused.
    parseContent(ok, chain(63, 1), "ok.clip");
    EXPECT_NO_THROW(validateLibrary(ok));
}

INSTANTIATE_TEST_SUITE_P(Table, LoaderValidate, ::testing::ValuesIn(kValidate),
                         [](const ::testing::TestParamInfo<ValidateCase>& i) { return std::string(i.param.name); });

TEST(Loader, DuplicateAcrossFilesNamesBothPlaces) {
    Library lib;
    parseContent(lib, "settings fps=24\nsymbol door\nend\n", "a.clip");
    try {
        parseContent(lib, "\nsymbol door\nend\n", "b.clip");
        FAIL() << "no error";
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(), "b.clip:2: symbol door: symbol: defined again (first at a.clip:2)");
    }
    // The same Library is used again after a failed parse, so the failure must have left the
    // contents of a.clip in place.
    try {
        parseContent(lib, "# again\nsettings fps=30\n", "c.clip");
        FAIL() << "no error";
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(), "c.clip:2: symbol -: settings: given again (first at a.clip:1)");
    }
    // The refused settings line must not have replaced the earlier value with 30.
    EXPECT_EQ(lib.settings.fps, 24);
}

TEST(Loader, LoadsFixtureDirectory) {
    const std::string dir = kFixtures + "/good";
    auto lib = loadContent(dir);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->symbols.size(), 3u);  // main, door1, lock; notes.txt is not read
    EXPECT_EQ(lib->settings.root, "main");
    EXPECT_EQ(lib->settings.background, (Color{0xf0, 0xe8, 0xd8, 255}));
    EXPECT_EQ(lib->values.at("help.link"), "https://example.com/help");
    EXPECT_EQ(lib->find("lock")->className, "door.Lock");
    EXPECT_EQ(lib->find("lock")->file, dir + "/rooms/door1.clip");
    EXPECT_EQ(lib->find("lock")->line, 7);
    // Only the two .clip files are in the sum. The sizes are read from disk, so editing a fixture
    // does not break this check, though it may break the counts and the line number above.
    EXPECT_EQ(lib->bytesTotal,
              double(fs::file_size(dir + "/main.clip") + fs::file_size(dir + "/rooms/door1.clip")));
}

TEST(Loader, ReadmeExampleLoads) {
    std::ifstream in(std::string(DOORS_SOURCE_DIR) + "/assets/README.md");
    std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable file leaves doc empty, the search finds nothing and the assert stops the test
    // before substr is called.
    const size_t from = doc.find("```clip\n");
    ASSERT_NE(from, std::string::npos);
    const size_t to = doc.find("\n```", from + 8);
    ASSERT_NE(to, std::string::npos);
    Library lib;
    // The opening fence with its line end is 8 characters long, so the block starts at from + 8.
    // The line end before the closing fence is left out, so the text reaches the parser without a
    // final line end.
    parseContent(lib, doc.substr(from + 8, to - from - 8), "README.md");
    validateLibrary(lib);
    EXPECT_EQ(lib.symbols.size(), 4u);
    EXPECT_EQ(lib.find("dial")->frames, 10);
}

TEST(Loader, ReadsFilesInPathOrder) {
    const std::string dir = kFixtures + "/dup";
    try {
        // Directories are listed in no guaranteed order. The message names a.clip as first only if
        // the files are sorted by path before they are read.
        loadContent(dir);
        FAIL() << "no error";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()),
                  dir + "/sub/b.clip:2: symbol box: symbol: defined again (first at " + dir + "/a.clip:4)");
    }
}

TEST(Loader, MissingOrEmptyDirectoryNamesIt) {
    // The random number keeps runs that share the temporary directory from using the same folder.
    const fs::path tmp = fs::temp_directory_path() / ("loader_test_" + std::to_string(std::random_device{}()));
    fs::create_directories(tmp / "sub");
    // The content would be a valid symbol, so the file is ignored because of its extension alone.
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // loadContent runs.
    std::ofstream(tmp / "sub" / "readme.txt") << "symbol x\nend\n";
    const std::string missing = (tmp / "nope").string();
    try {
        loadContent(missing);
        FAIL() << "no error";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), missing + ": no such content directory");
    }
    try {
        loadContent(tmp.string());
        FAIL() << "no error";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), tmp.string() + ": no .clip files in the content directory");
    }
    fs::remove_all(tmp);
}

// Broken content must end in ContentError or success, never in another exception or a crash.
void parseAndValidate(const std::string& text) {
    // A new Library for each text, so symbols of an earlier round cannot cause duplicate errors.
    // ContentError is caught first because handlers are tried in order; the second one prints the
    // whole text so that the failing input can be replayed.
    Library lib;
    try {
        parseContent(lib, text, "fuzz.clip");
        validateLibrary(lib);
    } catch (const ContentError&) {
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a ContentError: " << e.what() << "\n--- content:\n" << text;
    }
}

TEST(Loader, TruncatedFilesNeverCrash) {
    const std::string good = kGood;
    // Tries every prefix, from the empty text to the whole sample, so cuts fall inside words,
    // numbers, quotes and escapes. HasFailure stops at the first bad prefix and keeps the output
    // short.
    for (size_t n = 0; n <= good.size() && !HasFailure(); ++n) parseAndValidate(good.substr(0, n));
}

TEST(Loader, GarbageLinesNeverCrash) {
    const std::string good = kGood;
    std::vector<std::string> lines;
    // The split relies on kGood ending in a line end. Without one, find would return npos, nl + 1
    // would wrap to 0 and the loop would start over.
    for (size_t p = 0, nl; p < good.size(); p = nl + 1) {
        nl = good.find('\n', p);
        lines.push_back(good.substr(p, nl - p));
    }
    // Fragments close to valid input: numbers too large for their type, half-written spans and
    // lists, open quotes and bytes that are not valid UTF-8. The NUL needs an explicit length, as
    // a plain literal would give an empty string.
    const std::vector<std::string> words = {
        "symbol", "end", "rect", "rrect", "ellipse", "circle", "poly", "line", "path", "text", "place", "key",
        "label", "settings", "set", "knob", "hall", "0", "-1", "1e308", "1e999", "nan", "2147483648", "3-", "-",
        "frames=", "frames=0-", "frames=2-1", "frames=1-99999999999", "fill=#", "fill=#ff", "fill=#zzzzzz",
        "fill2=#000000", "grad=1,2", "grad=,,,", "scale=,", "scale=1,2,3", "goto=999", "as=", "=", "==", "#",
        "\"", "\"\\", "\"a\\\"", "\"M\"", "\"M 0 0 Z Z L\"", "hidden", "stopped", "bold", "align=", "size=0x0",
        "root=", "class=", "\t", "\xff\xfe", std::string("\0", 1)};
    // The fixed seed repeats the same documents on the next run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    auto pick = [&](size_t n) { return size_t(rng() % n); };
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        std::vector<std::string> doc = lines;
        const int edits = 1 + int(pick(4));
        for (int e = 0; e < edits; ++e) {
            std::string junk;
            if (pick(4) == 0) {
                // About one edit in four is raw bytes, 0 to 29 of them. A byte may be a line end,
                // which splits the junk into more lines.
                for (size_t i = 0, n = pick(30); i < n; ++i) junk += char(rng() % 256);
            } else {
                // One word in five gets no space after it, so fragments join up: frames= followed
                // by 3- becomes frames=3-.
                for (size_t i = 0, n = 1 + pick(8); i < n; ++i) junk += words[pick(words.size())] + (pick(5) ? " " : "");
            }
            // The position may equal the number of lines. There is nothing to replace there, so
            // the junk is added at the end; elsewhere it replaces a line or is inserted with equal
            // chance.
            size_t at = pick(doc.size() + 1);
            if (pick(2) && at < doc.size()) doc[at] = junk;
            else doc.insert(doc.begin() + long(at), junk);
        }
        std::string text;
        for (const std::string& l : doc) text += l + "\n";
        parseAndValidate(text);
    }
}

}  // namespace
}  // namespace rt
