/*
 * Builds a two-symbol library by hand: a root symbol holding shapes, a text field and one placed
 * instance of a badge symbol. The tests get a scene of any size and frame rate from it without
 * reading files. Symbols refer to each other by name, so the names used in the settings and in the
 * child must match the keys filled in at the end.
 */
#pragma once
// A small scene built in code, without the content loader: a few shapes, a placed child turned
// and faded, and a text field.
#include <memory>

#include "runtime/content.h"

namespace platform::testing {

inline rt::ShapeDef shape(rt::ShapeKind kind, double x, double y, double w, double h, uint32_t fill) {
    rt::ShapeDef s;
    s.kind = kind;
    s.x = x, s.y = y, s.w = w, s.h = h;
    s.fill.on = true;
    s.fill.color = rt::Color::rgb(fill);
    return s;
}

// Only the floor follows the width and height; other positions are fixed. The height should stay
// above 110, where the floor starts: the default 160 leaves it 50 high.
inline std::shared_ptr<rt::Library> smallScene(double width = 240, double height = 160, double fps = 24) {
    auto lib = std::make_shared<rt::Library>();
    lib->settings.width = width, lib->settings.height = height, lib->settings.fps = fps;
    lib->settings.root = "main";
    lib->settings.background = rt::Color::rgb(0xF4EFE6);

    auto badge = std::make_shared<rt::Symbol>();
    badge->name = "badge";
    // Disc and bar are both centred on the badge's origin, so the child's rotation turns them in
    // place. The bar makes the turn visible, which a round disc alone would not.
    rt::ShapeDef disc = shape(rt::ShapeKind::Ellipse, -20, -20, 40, 40, 0xC8A951);
    disc.stroke.on = true;
    disc.stroke.color = rt::Color::rgb(0x5B4A1E);
    disc.strokeWidth = 3;
    badge->elements.push_back(disc);
    rt::ShapeDef bar = shape(rt::ShapeKind::Rect, -4, -14, 8, 28, 0x5B4A1E);
    badge->elements.push_back(bar);

    auto main = std::make_shared<rt::Symbol>();
    main->name = "main";
    rt::ShapeDef floor = shape(rt::ShapeKind::Rect, 0, 110, width, height - 110, 0x8C6A4F);
    floor.fill.gradient = true;
    floor.fill.color2 = rt::Color::rgb(0x4A3626);
    floor.fill.from = {0, 110};
    floor.fill.to = {0, height};
    main->elements.push_back(floor);
    rt::ShapeDef door = shape(rt::ShapeKind::RoundRect, 30, 20, 70, 110, 0x6E8FA6);
    door.radius = 10;
    main->elements.push_back(door);
    // Polygons and paths take their geometry from points or commands, so the box is left at zero.
    rt::ShapeDef roof = shape(rt::ShapeKind::Polygon, 0, 0, 0, 0, 0xA23E3E);
    roof.points = {{130, 60}, {180, 20}, {230, 60}};
    roof.alpha = 0.8;
    main->elements.push_back(roof);
    rt::ShapeDef wire = shape(rt::ShapeKind::Path, 0, 0, 0, 0, 0);
    // shape() switches the fill on, so a line drawn by stroke alone has to switch it off again.
    wire.fill.on = false;
    wire.stroke.on = true;
    wire.stroke.color = rt::Color::rgb(0x222222);
    wire.strokeWidth = 2;
    rt::PathCmd m{'M', {120, 100}}, c{'C', {140, 70, 200, 130, 225, 95}};
    wire.path = {m, c};
    main->elements.push_back(wire);
    rt::ChildDef child;
    child.name = "badge";
    child.symbol = "badge";
    child.at.x = 175, child.at.y = 125, child.at.rotation = 30, child.at.alpha = 0.9;
    main->elements.push_back(child);
    rt::TextDef label;
    label.name = "label";
    label.x = 110, label.y = 8, label.w = 125, label.h = 30;
    label.size = 14;
    label.color = rt::Color::rgb(0x1F2A33);
    label.align = rt::Align::Center;
    label.bold = true;
    label.text = "Door 7";
    main->elements.push_back(label);

    lib->symbols["badge"] = badge;
    lib->symbols["main"] = main;
    return lib;
}

}  // namespace platform::testing
