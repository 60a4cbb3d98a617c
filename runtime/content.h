#pragma once
// Drawn content as data: what the loader reads and the runtime instantiates.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/geom.h"
#include "runtime/geometry_cache.h"

namespace rt {

// Frames [first, last], 1-based, inclusive. last == 0 means "to the symbol's last frame".
struct FrameSpan {
    int first = 1, last = 0;
    bool covers(int f, int total) const { return f >= first && f <= (last == 0 ? total : last); }
};

// One command of a path, in the symbol's coordinates.
//   'M' x y | 'L' x y | 'Q' cx cy x y | 'C' c1x c1y c2x c2y x y | 'Z'
struct PathCmd {
    char op = 'M';
    double v[6] = {0, 0, 0, 0, 0, 0};
};

struct Paint {
    bool on = false;
    Color color;
    // Optional linear gradient: color at `from`, color2 at `to` (symbol coordinates).
    bool gradient = false;
    Color color2;
    Point from, to;
};

enum class ShapeKind { Rect, RoundRect, Ellipse, Polygon, Line, Path };

struct ShapeDef {
    ShapeKind kind = ShapeKind::Rect;
    FrameSpan span;
    double x = 0, y = 0, w = 0, h = 0, radius = 0;  // Rect, RoundRect, Ellipse (x,y = top-left)
    std::vector<Point> points;                     // Polygon (closed), Line (open polyline)
    std::vector<PathCmd> path;                     // Path
    Paint fill;
    Paint stroke;
    double strokeWidth = 1;
    double alpha = 1;
    GeometryCache geometry;  // filled in by runtime/geometry.cpp as it is asked
};

enum class Align { Left, Center, Right };

struct TextDef {
    std::string name;  // instance name; may be empty for static text
    FrameSpan span;
    double x = 0, y = 0, w = 100, h = 20;
    double size = 16;
    Color color{0, 0, 0, 255};
    Align align = Align::Left;
    bool bold = false;
    std::string text;
};

// Transform of a placed child; keys on later frames animate it (linear in between).
struct Placement {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
};

struct KeyFrame {
    int frame = 1;
    Placement at;
};

struct ChildDef {
    std::string name;    // instance name; may be empty
    std::string symbol;  // symbol to place
    FrameSpan span;
    Placement at;
    std::vector<KeyFrame> keys;  // sorted by frame; the first key's frame is >= span.first
    bool visible = true;
    bool stopped = false;        // a plain clip that starts stopped on its frame 1
    std::optional<int> startFrame;  // a placed clip shown at another frame than 1 (stopped there)
    int line = 0;                   // source line of the place, for messages
};

using Element = std::variant<ShapeDef, TextDef, ChildDef>;

struct Symbol {
    std::string name;
    std::string className;  // behaviour bound to every placed instance; empty for plain clips
    int frames = 1;
    std::map<std::string, int> labels;  // label -> frame
    std::vector<Element> elements;      // depth order, bottom first
    std::string file;                   // where it was defined, for messages
    int line = 0;
};

struct ContentSettings {
    double fps = 24;
    double width = 1400, height = 800;
    std::string root = "main";   // symbol of the main timeline
    Color background{255, 255, 255, 255};
};

struct Library {
    ContentSettings settings;
    std::map<std::string, std::shared_ptr<const Symbol>> symbols;
    // Free-form settings read from the content (ad ids, links, font paths...).
    std::map<std::string, std::string> values;
    // Bytes of content read, for the loading screen.
    double bytesTotal = 0;
    // "file:line" of the settings line, empty if none was read; settings may be given only once.
    std::string settingsAt;

    const Symbol* find(const std::string& name) const {
        auto it = symbols.find(name);
        return it == symbols.end() ? nullptr : it->second.get();
    }
};

}  // namespace rt
