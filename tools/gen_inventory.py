#!/usr/bin/env python3
"""Writes the inventory, the item drawings and the close-up panels.

    python3 tools/gen_inventory.py [--out DIR] [--catalogues FILE | --doors PATH]

Writes
  assets/inventory.clip          the strip of the play page: 30 slots, the 100 inventory item
                                 clips obj1 .. obj100, the arrows, the level key's look
  assets/items/items_A-B.clip    item.1 .. item.100: one drawing per item, 66 x 57 like a slot;
                                 the inventory and the rooms' pickable "thing<N>" both place it
  assets/panels/panels.clip      panel.1 .. panel.46, the close-up panels of the play page
  assets/panels/contents.clip    the seven panel contents objj with a solved frame 2
  assets/items.md                the item table: what each item is, its kind, where it is used
Reads the game's catalogues (clipgen.py: `doors --dump-catalogues`): the dial rules and the dial
locks for the combinations that the panels' clues show, and the item-use rules for the spots that
take each use item. The output is
committed; run this again after a change of a drawing, a name, a combination or a rule.

Every item is drawn once, in a 100 x 100 box, by the function of its number below; the box is
scaled into the slot for the item and into the panel for its close-up, with line weights that
suit each size.
"""
import math
import os
from clipgen import catalogues, fmt, out


# --- colours (assets/README.md): outline, and the plain colours of things
OL = "#2b2118"
PAPER = "#fdfaf3"
PAPER2 = "#f3e6c4"
METAL = "#c9ced6"
STEEL = "#8a96a3"
DARK = "#55606b"
BRASS = "#e3b341"
BRASS_D = "#a8781c"
WOOD = "#b07a4a"
WOOD_D = "#7a5232"
RED = "#d9443a"
BLUE = "#3a6fd9"
YELLOW = "#e8c23a"
GREEN = "#3aa35a"
PURPLE = "#8a4fc7"
ORANGE = "#e8843a"
GLASS = "#bfe3f5"
CLUE = "#8a2c1c"
WHITE = "#ffffff"
INK = "#3a3a4a"


class Art:
    """Shapes in a 100 x 100 box; widths are given at slot size."""

    def __init__(self):
        self.ops = []

    def _st(self, fill=None, stroke=OL, width=2, alpha=None, frames=None, fill2=None, grad=None, body=None):
        # `body`: a stroke that is the thing itself (a bar, a ring), in box units, scaled with it
        return dict(fill=fill, stroke=stroke, width=width, alpha=alpha, frames=frames, fill2=fill2, grad=grad, body=body)

    def rect(self, x, y, w, h, fill=None, **k):
        self.ops.append(("rect", (x, y, w, h), self._st(fill, **k)))

    def rrect(self, x, y, w, h, r, fill=None, **k):
        self.ops.append(("rrect", (x, y, w, h, r), self._st(fill, **k)))

    def ellipse(self, x, y, w, h, fill=None, **k):
        self.ops.append(("ellipse", (x, y, w, h), self._st(fill, **k)))

    def circle(self, cx, cy, r, fill=None, **k):
        self.ops.append(("circle", (cx, cy, r), self._st(fill, **k)))

    def poly(self, pts, fill=None, **k):
        self.ops.append(("poly", list(pts), self._st(fill, **k)))

    def line(self, pts, stroke=OL, width=2, alpha=None, frames=None, body=None):
        self.ops.append(("line", list(pts), self._st(None, stroke, width, alpha, frames, body=body)))

    def path(self, cmds, fill=None, **k):
        self.ops.append(("path", cmds, self._st(fill, **k)))

    def text(self, x, y, w, h, txt, size, color=OL, bold=True, align="center", frames=None):
        self.ops.append(("text", (x, y, w, h, txt, size, color, bold, align), dict(frames=frames)))

    def emit(self, s, ox, oy, ws, out, indent="  "):
        X = lambda v: fmt(ox + v * s)
        Y = lambda v: fmt(oy + v * s)
        S = lambda v: fmt(v * s)
        for kind, g, st in self.ops:
            opts = []
            if kind == "text":
                x, y, w, h, txt, size, color, bold, align = g
                o = '%stext %s %s %s %s "%s" size=%s color=%s align=%s' % (
                    indent, X(x), Y(y), S(w), S(h), txt, fmt(max(6, size * s)), color, align)
                if bold:
                    o += " bold"
                if st["frames"]:
                    o += " frames=%s" % st["frames"]
                out.append(o)
                continue
            if st["fill"]:
                opts.append("fill=%s" % st["fill"])
                if st["fill2"]:
                    gx0, gy0, gx1, gy1 = st["grad"]
                    opts.append("fill2=%s grad=%s,%s,%s,%s" % (st["fill2"], X(gx0), Y(gy0), X(gx1), Y(gy1)))
            if st["stroke"]:
                w = st["body"] * s if st["body"] else st["width"] * ws
                opts.append("stroke=%s width=%s" % (st["stroke"], fmt(max(1, w))))
            if st["alpha"] is not None:
                opts.append("alpha=%s" % fmt(st["alpha"]))
            if st["frames"]:
                opts.append("frames=%s" % st["frames"])
            tail = " ".join(opts)
            if kind == "rect":
                x, y, w, h = g
                out.append("%srect %s %s %s %s %s" % (indent, X(x), Y(y), S(w), S(h), tail))
            elif kind == "rrect":
                x, y, w, h, r = g
                out.append("%srrect %s %s %s %s %s %s" % (indent, X(x), Y(y), S(w), S(h), S(r), tail))
            elif kind == "ellipse":
                x, y, w, h = g
                out.append("%sellipse %s %s %s %s %s" % (indent, X(x), Y(y), S(w), S(h), tail))
            elif kind == "circle":
                cx, cy, r = g
                out.append("%scircle %s %s %s %s" % (indent, X(cx), Y(cy), S(r), tail))
            elif kind in ("poly", "line"):
                pts = " ".join("%s %s" % (X(px), Y(py)) for px, py in g)
                out.append("%s%s %s %s" % (indent, kind, pts, tail))
            elif kind == "path":
                words = []
                for c in g:
                    words.append(c[0])
                    vals = c[1:]
                    for i, v in enumerate(vals):
                        words.append(X(v) if i % 2 == 0 else Y(v))
                out.append('%spath "%s" %s' % (indent, " ".join(words), tail))


# --- geometry helpers


def bar(x1, y1, x2, y2, w):
    """A straight bar of width w from (x1, y1) to (x2, y2), as a polygon."""
    dx, dy = x2 - x1, y2 - y1
    n = math.hypot(dx, dy) or 1
    px, py = -dy / n * w / 2, dx / n * w / 2
    return [(x1 + px, y1 + py), (x2 + px, y2 + py), (x2 - px, y2 - py), (x1 - px, y1 - py)]


def rot(pts, cx, cy, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in pts]


def box(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def star(cx, cy, r1, r2, n=5, turn=-90):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(turn + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def ngon(cx, cy, r, n, turn=-90):
    return [(cx + r * math.cos(math.radians(turn + i * 360 / n)), cy + r * math.sin(math.radians(turn + i * 360 / n)))
            for i in range(n)]


def gear(cx, cy, ro, ri, teeth):
    pts = []
    for i in range(teeth):
        a0 = 2 * math.pi * i / teeth
        step = 2 * math.pi / teeth
        for f, r in ((0.0, ri), (0.12, ro), (0.45, ro), (0.57, ri)):
            a = a0 + f * step
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart(cx, cy, s):
    return [("M", cx, cy + 0.9 * s), ("C", cx - 1.3 * s, cy + 0.1 * s, cx - 0.9 * s, cy - 0.95 * s, cx, cy - 0.35 * s),
            ("C", cx + 0.9 * s, cy - 0.95 * s, cx + 1.3 * s, cy + 0.1 * s, cx, cy + 0.9 * s), ("Z",)]


def spade(cx, cy, s):
    return [("M", cx, cy - 0.95 * s), ("C", cx + 1.3 * s, cy - 0.1 * s, cx + 0.8 * s, cy + 0.85 * s, cx + 0.1 * s, cy + 0.45 * s),
            ("L", cx + 0.35 * s, cy + 0.95 * s), ("L", cx - 0.35 * s, cy + 0.95 * s), ("L", cx - 0.1 * s, cy + 0.45 * s),
            ("C", cx - 0.8 * s, cy + 0.85 * s, cx - 1.3 * s, cy - 0.1 * s, cx, cy - 0.95 * s), ("Z",)]


def diamond(cx, cy, w, h):
    return [(cx, cy - h / 2), (cx + w / 2, cy), (cx, cy + h / 2), (cx - w / 2, cy)]


def paper_lines(a, x0, x1, y0, n, gap, color=STEEL, width=1, frames=None):
    for i in range(n):
        y = y0 + i * gap
        a.line([(x0, y), (x1 - (8 if i == n - 1 else 0), y)], stroke=color, width=width, alpha=0.8, frames=frames)


# --- the items: each function draws its item into a fresh Art

ITEMS = {}
NAMES = {}
FRAMES = {}  # items whose drawing has more than one frame


OPENED = {}   # item -> its drawing as its close-up shows it, where that differs from its slot look


def opened(n):
    def register(f):
        OPENED[n] = f
        return f
    return register


def item(n, name, frames=1):
    def deco(f):
        ITEMS[n] = f
        NAMES[n] = name
        if frames > 1:
            FRAMES[n] = frames
        return f
    return deco


KEY_COLOURS = {1: ("#e3b341", "#a8781c"), 2: ("#c9d3dc", "#6d7a87"), 3: ("#e0734f", "#9a4128"), 4: ("#f2c14e", "#fff3a8")}


@item(1, "level key", frames=4)
def _(a):
    for st, (c, c2) in KEY_COLOURS.items():
        f = str(st)
        a.circle(27, 50, 21, c, width=2.5, frames=f)
        a.circle(27, 50, 8, "#2b2118", stroke=None, alpha=0.75, frames=f)
        a.rect(46, 44, 46, 12, c, width=2.5, frames=f)
        a.rect(68, 56, 8, 12, c, width=2, frames=f)
        a.rect(82, 56, 9, 18, c, width=2, frames=f)
        a.line([(50, 47), (88, 47)], stroke=c2, width=1.5, alpha=0.9, frames=f)
        for k in range(st):
            a.circle(53 + 7 * k, 51, 2.2, OL, stroke=None, frames=f)


@item(2, "screwdriver")
def _(a):
    a.poly(bar(52, 48, 90, 10, 7), METAL)
    a.poly(bar(86, 14, 93, 7, 3), STEEL)
    a.poly(bar(14, 88, 52, 48, 22), RED)
    for t in (0.3, 0.5, 0.7):
        x, y = 14 + (52 - 14) * t, 88 + (48 - 88) * t
        a.line(bar(x - 4, y + 4, x + 4, y - 4, 0)[:2], stroke="#9a2a22", width=1)
    a.poly(bar(48, 52, 56, 44, 26), DARK)


@item(3, "folded note")
def _(a):
    a.poly([(14, 12), (74, 12), (88, 26), (88, 88), (14, 88)], PAPER2)
    a.poly([(74, 12), (74, 26), (88, 26)], "#e2d0a2", width=1.5)
    paper_lines(a, 24, 78, 36, 5, 10, color=INK)


@item(4, "crank handle")
def _(a):
    a.rect(10, 20, 22, 22, STEEL, width=2.5)
    a.rect(16, 26, 10, 10, DARK, stroke=None)
    a.poly(bar(30, 31, 72, 31, 10), METAL)
    a.poly(bar(68, 27, 68, 72, 10), METAL)
    a.rrect(56, 62, 24, 32, 10, WOOD, width=2.5)
    a.line([(62, 70), (62, 88)], stroke=WOOD_D, width=1)


@item(5, "small brass key with a red tag")
def _(a):
    a.line([(34, 34), (52, 22), (66, 30)], stroke=RED, width=1.5)
    a.poly(rot(box(58, 24, 28, 16), 72, 32, 25), RED, width=1.5)
    a.circle(30, 38, 14, BRASS, width=2)
    a.circle(30, 38, 5, PAPER, width=1.5)
    a.poly(bar(38, 47, 80, 86, 8), BRASS)
    a.poly(bar(66, 80, 58, 89, 6), BRASS, width=1.5)
    a.poly(bar(76, 90, 69, 97, 5), BRASS, width=1.5)


@item(6, "jewellery box", frames=2)
def _(a):
    # 1: shut, a keyhole in the front
    a.rrect(10, 44, 80, 44, 6, PURPLE, width=2.5, frames="1")
    a.rrect(6, 28, 88, 22, 6, "#a46ad6", width=2.5, frames="1")
    a.rect(6, 46, 88, 5, BRASS, width=1.5, frames="1")
    a.rrect(42, 54, 16, 22, 4, BRASS, width=1.5, frames="1")
    a.circle(50, 61, 3, OL, stroke=None, frames="1")
    a.poly([(48.5, 62), (51.5, 62), (52.5, 71), (47.5, 71)], OL, stroke=None, frames="1")
    # 2: open, a note inside
    a.poly([(8, 40), (92, 40), (86, 8), (14, 8)], "#a46ad6", width=2.5, frames="2")
    a.poly([(14, 36), (86, 36), (82, 13), (18, 13)], "#d6b8f0", width=1, frames="2")
    a.rrect(10, 44, 80, 44, 6, PURPLE, width=2.5, frames="2")
    a.rect(16, 44, 68, 14, "#5c2e8a", stroke=None, frames="2")
    a.poly([(28, 52), (66, 40), (74, 58), (34, 66)], PAPER, width=1.5, frames="2")
    a.rect(6, 44, 88, 5, BRASS, width=1.5, frames="2")


@item(7, "photograph")
def _(a):
    a.poly(rot(box(14, 14, 72, 76), 50, 52, -6), PAPER)
    a.poly(rot(box(20, 20, 60, 52), 50, 52, -6), "#bfe3f5", width=1.5)
    a.poly(rot([(20, 72), (36, 50), (48, 62), (62, 44), (80, 72)], 50, 52, -6), GREEN, width=1.5)
    a.circle(68, 30, 6, YELLOW, width=1)


@item(8, "hammer")
def _(a):
    a.poly(bar(22, 90, 62, 32, 12), WOOD)
    a.line([(30, 78), (54, 44)], stroke=WOOD_D, width=1)
    a.poly(rot(box(34, 14, 56, 20), 62, 24, 34), STEEL, width=2.5)
    a.poly(rot(box(30, 16, 12, 16), 62, 24, 34), DARK, width=2)


@item(9, "fuse")
def _(a):
    a.rrect(24, 38, 52, 24, 10, GLASS, alpha=0.9)
    a.line([(28, 50), (40, 44), (50, 56), (60, 44), (72, 50)], stroke=OL, width=1.5)
    a.rrect(8, 34, 20, 32, 4, METAL, width=2.5)
    a.rrect(72, 34, 20, 32, 4, METAL, width=2.5)
    a.line([(14, 40), (14, 60)], stroke=STEEL, width=1)
    a.line([(86, 40), (86, 60)], stroke=STEEL, width=1)


@item(10, "calendar page")
def _(a):
    a.poly([(16, 10), (84, 10), (84, 84), (76, 90), (66, 84), (56, 91), (44, 84), (32, 90), (22, 84), (16, 88)], PAPER)
    a.rect(16, 10, 68, 18, RED, width=2)
    a.circle(34, 19, 3, PAPER, stroke=None)
    a.circle(66, 19, 3, PAPER, stroke=None)
    for r in range(3):
        for c in range(4):
            a.rect(22 + c * 15, 36 + r * 14, 10, 9, "#e2d7c0", stroke=None)


@item(11, "light bulb")
def _(a):
    a.path([("M", 36, 64), ("C", 36, 52, 22, 46, 22, 32), ("C", 22, 14, 36, 6, 50, 6), ("C", 64, 6, 78, 14, 78, 32),
            ("C", 78, 46, 64, 52, 64, 64), ("Z",)], "#fff3a8", width=2.5)
    a.line([(42, 60), (42, 40), (50, 32), (58, 40), (58, 60)], stroke=ORANGE, width=1.5)
    a.rect(36, 64, 28, 22, METAL, width=2)
    for y in (70, 76, 82):
        a.line([(36, y), (64, y - 3)], stroke=STEEL, width=1.2)
    a.poly([(42, 86), (58, 86), (54, 94), (46, 94)], DARK, width=1.5)


@item(12, "playing card")
def _(a):
    a.rrect(22, 8, 56, 84, 7, WHITE, width=2)
    a.path(heart(50, 52, 16), RED, width=1.5)
    a.text(24, 10, 18, 16, "A", 14, RED)
    a.text(58, 72, 18, 16, "A", 14, RED)


@item(13, "battery")
def _(a):
    a.rrect(12, 32, 70, 36, 6, ORANGE, width=2.5)
    a.rect(12, 32, 22, 36, "#2b2118", width=2.5)
    a.rect(82, 42, 8, 16, METAL, width=2)
    a.text(48, 36, 28, 28, "+", 24, OL)
    a.line([(20, 38), (76, 38)], stroke=WHITE, width=1.5, alpha=0.6)


@item(14, "torch", frames=2)
def _(a):
    a.poly([(72, 50), (100, 18), (100, 82)], "#fff3a8", stroke=None, alpha=0.85, frames="2")
    a.rrect(2, 34, 52, 32, 8, "#2b4a7a", width=2.5)
    a.poly([(52, 30), (74, 18), (74, 82), (52, 70)], METAL, width=2.5)
    a.rect(72, 16, 7, 68, STEEL, width=2)
    a.rrect(18, 42, 16, 16, 3, RED, width=1.5)
    a.line([(8, 40), (48, 40)], stroke=WHITE, width=1.5, alpha=0.4)
    a.ellipse(73, 22, 5, 56, "#e9e4c8", stroke=None, frames="1")
    a.ellipse(73, 22, 5, 56, "#fff3a8", stroke=None, frames="2")


@item(15, "cog wheel")
def _(a):
    a.poly(gear(50, 50, 42, 32, 10), METAL, width=2.5)
    a.circle(50, 50, 20, STEEL, width=2)
    a.circle(50, 50, 8, PAPER, width=2)
    a.rect(46, 38, 8, 5, DARK, stroke=None)


@item(16, "crowbar")
def _(a):
    a.path([("M", 22, 90), ("L", 70, 22), ("Q", 78, 10, 88, 16), ("Q", 94, 22, 86, 28)], stroke=OL, body=18)
    a.path([("M", 22, 90), ("L", 70, 22), ("Q", 78, 10, 88, 16), ("Q", 94, 22, 86, 28)], stroke=RED, body=12)
    a.poly([(16, 86), (22, 96), (30, 90), (26, 84)], STEEL, width=1.5)


@item(17, "wrench")
def _(a):
    a.poly(bar(26, 76, 70, 32, 13), METAL, width=2.5)
    a.path([("M", 62, 28), ("C", 60, 10, 80, 4, 90, 10), ("L", 80, 22), ("L", 86, 30), ("L", 98, 24),
            ("C", 98, 42, 82, 46, 72, 40), ("Z",)], METAL, width=2.5)
    a.circle(22, 80, 13, METAL, width=2.5)
    a.circle(22, 80, 6, PAPER, width=1.5)
    a.line([(32, 66), (62, 36)], stroke=STEEL, width=1)


@item(18, "oil can")
def _(a):
    a.ellipse(14, 48, 56, 42, "#5f8f4e", width=2.5)
    a.poly([(30, 52), (54, 52), (50, 38), (34, 38)], "#5f8f4e", width=2)
    a.poly(bar(50, 44, 94, 14, 5), BRASS, width=1.5)
    a.path([("M", 14, 66), ("C", 2, 66, 2, 84, 16, 80)], stroke=OL, body=6)
    a.ellipse(28, 62, 28, 12, YELLOW, width=1.5)
    a.circle(94, 12, 3, "#3a2516", stroke=None)


@item(19, "coil of rope")
def _(a):
    for r, c in ((40, "#d8b77a"), (31, "#c9a25e"), (22, "#d8b77a"), (13, "#c9a25e")):
        a.circle(50, 54, r, c, width=2)
    for ang in range(0, 360, 30):
        x0, y0 = 50 + 14 * math.cos(math.radians(ang)), 54 + 14 * math.sin(math.radians(ang))
        x1, y1 = 50 + 39 * math.cos(math.radians(ang + 12)), 54 + 39 * math.sin(math.radians(ang + 12))
        a.line([(x0, y0), (x1, y1)], stroke="#9a7a3e", width=1, alpha=0.6)
    a.path([("M", 86, 60), ("Q", 96, 80, 80, 94)], stroke="#9a7a3e", body=10)


@item(20, "sheet of music")
def _(a):
    a.rect(14, 10, 72, 82, PAPER)
    for block in (22, 52):
        for i in range(5):
            a.line([(20, block + i * 4), (80, block + i * 4)], stroke=INK, width=1, alpha=0.7)
    for x, y in ((30, 28), (44, 24), (58, 30), (72, 22), (32, 58), (48, 54), (64, 60)):
        a.ellipse(x - 4, y - 2.5, 8, 5.5, OL, stroke=None)
        a.line([(x + 3.5, y), (x + 3.5, y - 12)], stroke=OL, width=1.2)


@item(21, "postcard")
def _(a):
    a.rect(8, 22, 84, 58, PAPER)
    a.line([(52, 28), (52, 74)], stroke=STEEL, width=1)
    a.rect(70, 28, 16, 18, RED, width=1.5)
    a.rect(73, 31, 10, 12, PAPER, stroke=None, alpha=0.7)
    paper_lines(a, 58, 88, 54, 3, 8, color=INK)
    a.rect(14, 28, 34, 44, "#bfe3f5", width=1.5)
    a.poly([(14, 72), (26, 52), (34, 62), (40, 54), (48, 72)], GREEN, width=1)
    a.circle(38, 38, 5, YELLOW, width=1)


@item(22, "box of matches")
def _(a):
    # the tray pushed half out of its sleeve, the match heads showing
    a.poly([(54, 52), (78, 20), (96, 20), (72, 52)], "#f3e6c4", width=2)
    for d in (0.22, 0.44, 0.66, 0.88):
        x, y = 54 + 24 * d, 52 - 32 * d
        a.line([(x + 1, y), (x + 11, y)], stroke="#d9b77a", width=2.5)
        a.circle(x + 13, y, 3.2, RED, width=1)
    a.poly([(72, 52), (96, 20), (96, 38), (72, 70)], WOOD, width=2)
    a.poly([(54, 52), (72, 52), (72, 70), (54, 70)], "#c89a5a", width=2)
    # the sleeve: a flame on its label, the brown striker strip along its side
    a.poly([(4, 52), (28, 20), (78, 20), (54, 52)], "#e8843a", width=2.5)
    a.poly([(20, 46), (34, 26), (62, 26), (48, 46)], PAPER, width=1)
    a.path([("M", 41, 44), ("Q", 31, 40, 39, 30), ("Q", 41, 35, 44, 31), ("Q", 51, 38, 41, 44), ("Z",)], RED, width=1)
    a.rect(4, 52, 50, 18, "#e0734f", width=2.5)
    a.rect(6, 55, 46, 12, "#6b3a22", stroke=None)
    for k in range(8):
        a.circle(10 + 5.5 * k, 58.5 + 4 * (k % 2), 1, "#c9a27e", stroke=None)
    # one match lying loose in front of the box
    a.poly(bar(10, 90, 66, 80, 5), "#f3e6c4", width=1.5)
    a.ellipse(62, 73, 14, 12, RED, width=1.5)


@item(23, "letter opener")
def _(a):
    a.poly([(46, 54), (88, 10), (94, 16), (54, 62)], METAL, width=2)
    a.line([(52, 56), (90, 14)], stroke=STEEL, width=1)
    a.poly(bar(36, 48, 60, 72, 6), BRASS, width=2)
    a.poly(bar(16, 88, 48, 58, 12), WOOD, width=2)
    a.circle(16, 88, 6, BRASS, width=1.5)


@item(24, "sealed envelope", frames=2)
def _(a):
    # 1: sealed with red wax
    a.rect(8, 26, 84, 56, PAPER2, frames="1")
    a.poly([(8, 26), (50, 58), (92, 26)], "#eadbb2", width=2, frames="1")
    a.circle(50, 56, 9, RED, width=1.5, frames="1")
    a.circle(50, 56, 4, "#9a2a22", stroke=None, frames="1")
    # 2: open, the letter half out
    a.rect(8, 40, 84, 50, PAPER2, frames="2")
    a.rect(20, 10, 60, 56, PAPER, width=1.5, frames="2")
    paper_lines(a, 26, 74, 20, 4, 8, color=INK, frames="2")
    a.poly([(8, 40), (50, 70), (92, 40), (92, 90), (8, 90)], "#eadbb2", width=2, frames="2")
    a.poly([(8, 40), (50, 14), (92, 40)], "#e2d0a2", width=1.5, alpha=0.9, frames="2")


@item(25, "jigsaw piece")
def _(a):
    a.path([("M", 20, 30), ("L", 40, 30), ("C", 34, 12, 62, 12, 56, 30), ("L", 78, 30), ("L", 78, 50),
            ("C", 96, 44, 96, 72, 78, 66), ("L", 78, 86), ("L", 58, 86), ("C", 64, 72, 36, 72, 42, 86),
            ("L", 20, 86), ("L", 20, 64), ("C", 6, 70, 6, 46, 20, 52), ("Z",)], BLUE, width=2.5)
    a.line([(26, 36), (40, 36)], stroke=WHITE, width=1.5, alpha=0.5)


@item(26, "map")
def _(a):
    a.poly([(8, 20), (36, 12), (64, 20), (92, 12), (92, 80), (64, 88), (36, 80), (8, 88)], "#f1e2b0")
    a.line([(36, 12), (36, 80)], stroke=WOOD_D, width=1, alpha=0.6)
    a.line([(64, 20), (64, 88)], stroke=WOOD_D, width=1, alpha=0.6)
    a.ellipse(14, 54, 22, 16, "#9cc8e0", stroke=None)
    a.line([(20, 30), (34, 40), (44, 34), (58, 50), (72, 44), (78, 62)], stroke=CLUE, width=1.5, alpha=0.9)
    a.line([(72, 58), (84, 70)], stroke=CLUE, width=2.5)
    a.line([(84, 58), (72, 70)], stroke=CLUE, width=2.5)


@item(27, "pliers")
def _(a):
    a.path([("M", 50, 46), ("Q", 30, 62, 24, 92)], stroke=OL, body=20)
    a.path([("M", 50, 46), ("Q", 30, 62, 24, 92)], stroke=RED, body=14)
    a.path([("M", 50, 46), ("Q", 70, 62, 76, 92)], stroke=OL, body=20)
    a.path([("M", 50, 46), ("Q", 70, 62, 76, 92)], stroke="#b83226", body=14)
    a.poly([(44, 48), (40, 10), (50, 6), (52, 44)], METAL, width=2)
    a.poly([(56, 48), (60, 10), (50, 6), (48, 44)], STEEL, width=2)
    a.circle(50, 46, 6, METAL, width=2)


@item(28, "door handle")
def _(a):
    a.rrect(12, 18, 26, 70, 10, BRASS_D, width=2.5)
    a.circle(25, 32, 11, BRASS, width=2)
    a.rrect(22, 28, 72, 13, 6, BRASS, width=2.5)
    a.ellipse(20, 58, 10, 16, OL, stroke=None)
    a.line([(30, 31), (88, 31)], stroke="#fff3a8", width=1.5, alpha=0.7)


def gem(a, cx, cy, colour, light, shape):
    if shape == "round":
        outer = ngon(cx, cy, 36, 8, turn=-67.5)
        a.poly(outer, colour, width=2.5)
        a.poly(ngon(cx, cy, 18, 8, turn=-67.5), light, width=1.2)
        for p, q in zip(outer, ngon(cx, cy, 18, 8, turn=-67.5)):
            a.line([p, q], stroke=OL, width=1, alpha=0.5)
    elif shape == "square":
        a.poly([(cx - 30, cy - 22), (cx + 30, cy - 22), (cx + 38, cy - 12), (cx + 38, cy + 12), (cx + 30, cy + 22),
                (cx - 30, cy + 22), (cx - 38, cy + 12), (cx - 38, cy - 12)], colour, width=2.5)
        a.rect(cx - 22, cy - 12, 44, 24, light, width=1.2)
    else:  # drop
        a.path([("M", cx, cy - 38), ("C", cx + 20, cy - 10, cx + 32, cy + 8, cx + 28, cy + 20),
                ("C", cx + 22, cy + 40, cx - 22, cy + 40, cx - 28, cy + 20), ("C", cx - 32, cy + 8, cx - 20, cy - 10, cx, cy - 38),
                ("Z",)], colour, width=2.5)
        a.poly([(cx, cy - 20), (cx + 14, cy + 10), (cx, cy + 24), (cx - 14, cy + 10)], light, width=1.2)
    a.circle(cx - 10, cy - 12, 3.5, WHITE, stroke=None, alpha=0.8)


@item(29, "red ruby")
def _(a):
    gem(a, 50, 52, RED, "#f08a80", "round")


@item(30, "green emerald")
def _(a):
    gem(a, 50, 52, GREEN, "#8ed6a0", "square")


@item(31, "blue sapphire")
def _(a):
    gem(a, 50, 52, BLUE, "#94b4f0", "drop")


@item(32, "DVD disc")
def _(a):
    a.circle(50, 50, 42, "#e6e9ef", width=2.5)
    a.path([("M", 22, 30), ("Q", 50, 14, 78, 30)], stroke="#8a4fc7", width=4, alpha=0.45)
    a.path([("M", 20, 70), ("Q", 50, 88, 80, 70)], stroke="#3aa3c7", width=4, alpha=0.45)
    a.circle(50, 50, 16, METAL, width=1.5)
    a.circle(50, 50, 6, "#2b2118", stroke=OL, width=1.5)


@item(33, "book")
def _(a):
    a.poly([(22, 14), (82, 14), (82, 84), (22, 84)], "#f3e6c4", width=2)
    a.rrect(14, 10, 64, 80, 4, "#b83226", width=2.5)
    a.rect(14, 10, 10, 80, "#8a2418", width=2)
    a.rect(32, 26, 38, 14, BRASS, width=1.5)
    a.line([(36, 33), (66, 33)], stroke=OL, width=1.5)
    a.line([(32, 70), (70, 70)], stroke=BRASS, width=1.5)


@item(34, "newspaper")
def _(a):
    a.poly([(10, 14), (84, 10), (90, 86), (16, 90)], "#ecebe4")
    a.poly([(16, 20), (80, 17), (81, 29), (17, 32)], INK, stroke=None)
    a.poly([(18, 38), (46, 37), (48, 62), (20, 63)], "#b9bcc4", width=1)
    for i in range(5):
        y = 40 + i * 7
        a.line([(54, y - 1), (80, y - 2)], stroke=INK, width=1.2, alpha=0.7)
    for i in range(2):
        y = 72 + i * 7
        a.line([(20, y), (82, y - 2)], stroke=INK, width=1.2, alpha=0.7)


def token(a, colour="#e3b341", rim="#a8781c"):
    a.circle(50, 50, 40, rim, width=2.5)
    a.circle(50, 50, 33, colour, width=1.5)


@item(35, "star token")
def _(a):
    token(a)
    a.poly(star(50, 52, 24, 10), "#fff3a8", width=1.5)


@item(36, "sun token")
def _(a):
    token(a)
    for k in range(12):
        ang = math.radians(k * 30)
        a.line([(50 + 15 * math.cos(ang), 50 + 15 * math.sin(ang)), (50 + 26 * math.cos(ang), 50 + 26 * math.sin(ang))],
               stroke="#9a4128", width=2.5)
    a.circle(50, 50, 12, ORANGE, width=1.5)


@item(37, "moon token")
def _(a):
    token(a, "#c9d3dc", "#6d7a87")
    a.path([("M", 56, 26), ("C", 30, 28, 28, 70, 56, 74), ("C", 42, 66, 40, 34, 56, 26), ("Z",)], "#fdfaf3", width=1.5)


@item(38, "TV guide")
def _(a):
    a.rect(16, 8, 66, 86, "#4fa3c7", width=2.5)
    a.rect(16, 8, 66, 16, "#1e252c", width=2)
    a.text(16, 9, 66, 14, "TV", 12, WHITE)
    a.rrect(28, 34, 42, 30, 4, "#1e252c", width=1.5)
    a.rect(32, 38, 34, 22, "#9be0f0", stroke=None)
    a.line([(40, 34), (34, 26)], stroke=OL, width=1.5)
    a.line([(58, 34), (64, 26)], stroke=OL, width=1.5)
    paper_lines(a, 24, 76, 74, 2, 8, color=WHITE, width=1.5)


CLUE_SHAPES = ["circle", "square", "triangle", "diamond", "star", "cross"]
CLUE_COLOURS = [RED, BLUE, YELLOW, GREEN, PURPLE, ORANGE]


def shape(a, kind_index, cx, cy, r, width=1.5, frames=None):
    kind, colour = CLUE_SHAPES[kind_index], CLUE_COLOURS[kind_index]
    if kind == "circle":
        a.circle(cx, cy, r, colour, width=width, frames=frames)
    elif kind == "square":
        a.rect(cx - r * 0.85, cy - r * 0.85, r * 1.7, r * 1.7, colour, width=width, frames=frames)
    elif kind == "triangle":
        a.poly([(cx, cy - r), (cx + r, cy + r * 0.8), (cx - r, cy + r * 0.8)], colour, width=width, frames=frames)
    elif kind == "diamond":
        a.poly(diamond(cx, cy, r * 1.7, r * 2.1), colour, width=width, frames=frames)
    elif kind == "star":
        a.poly(star(cx, cy, r * 1.1, r * 0.45), colour, width=width, frames=frames)
    else:
        a.poly(bar(cx - r, cy - r, cx + r, cy + r, r * 0.6), colour, width=width, frames=frames)
        a.poly(bar(cx + r, cy - r, cx - r, cy + r, r * 0.6), colour, width=width, frames=frames)


@item(39, "note with four shapes")
def _(a):
    # folded where it lies: the strongbox's lock answers only once the note is taken, so its
    # shapes are read in its close-up
    a.poly(rot(box(22, 24, 56, 52), 50, 50, 4), PAPER)
    a.line(rot([(22, 50), (78, 50)], 50, 50, 4), stroke=STEEL, width=1.5)


@opened(39)
def _(a):
    a.poly(rot(box(12, 14, 76, 72), 50, 50, 4), PAPER)
    a.line(rot([(18, 28), (82, 28)], 50, 50, 4), stroke=STEEL, width=1)
    for i, t in enumerate(LOCK_CLUES[39][1]):
        shape(a, t - 1, 22 + i * 19, 56, 7.5, width=1.2)


@item(40, "strongbox", frames=2)
def _(a):
    a.rect(10, 36, 80, 54, STEEL, width=2.5)
    a.rect(10, 36, 80, 8, DARK, width=2)
    a.rrect(30, 52, 40, 28, 4, METAL, width=2, frames="1")
    for i in range(4):
        a.rect(34 + i * 9, 58, 6, 14, PAPER, width=1, frames="1")
    a.rect(10, 22, 80, 16, STEEL, width=2.5, frames="1")
    # 2: the lid thrown back, the box empty
    a.poly([(10, 36), (90, 36), (84, 6), (16, 6)], STEEL, width=2.5, frames="2")
    a.rect(16, 40, 68, 20, "#3a4048", stroke=None, frames="2")
    a.rrect(30, 62, 40, 22, 4, METAL, width=2, frames="2")
    for i in range(4):
        a.rect(34 + i * 9, 66, 6, 12, PAPER, width=1, frames="2")


@item(41, "receipt")
def _(a):
    pts = [(28, 8), (72, 8), (72, 86)]
    for i in range(8):
        x = 72 - (i + 0.5) * 5.5
        pts.append((x, 92 if i % 2 == 0 else 86))
    pts.append((28, 86))
    a.poly(pts, WHITE, width=2)
    a.line([(34, 18), (66, 18)], stroke=INK, width=2)
    paper_lines(a, 34, 66, 30, 5, 8, color=INK)
    a.line([(34, 74), (66, 74)], stroke=INK, width=2)


@item(42, "chisel")
def _(a):
    a.poly(bar(18, 86, 48, 56, 16), WOOD, width=2.5)
    a.poly(bar(46, 58, 54, 50, 18), BRASS, width=2)
    a.poly([(52, 46), (82, 16), (92, 26), (62, 56)], METAL, width=2)
    a.line([(82, 16), (92, 26)], stroke=WHITE, width=2)


# Painted green over its wood, brass bands; the padlock has one window per digit of its lock.
@item(43, "green chest", frames=2)
def _(a):
    a.rect(10, 44, 80, 44, "#6f9a52", width=2.5)
    for x in (24, 70):
        a.rect(x, 44, 8, 44, BRASS, width=1.5)
    a.path([("M", 10, 44), ("L", 10, 32), ("Q", 50, 10, 90, 32), ("L", 90, 44), ("Z",)], "#6f9a52", width=2.5,
           frames="1")
    for x in (24, 70):
        a.poly([(x, 44), (x, 26 if x < 50 else 22), (x + 8, 23 if x < 50 else 25), (x + 8, 44)], BRASS, width=1.5,
               frames="1")
    a.path([("M", 43, 48), ("L", 43, 40), ("Q", 50, 32, 57, 40), ("L", 57, 48)], stroke=DARK, width=3, frames="1")
    a.rrect(37, 46, 26, 18, 3, BRASS, width=1.5, frames="1")
    for i in range(4):
        a.rect(39.5 + i * 5.5, 52, 4, 7, PAPER, width=0.8, frames="1")
    # 2: open, lid back
    a.poly([(10, 44), (90, 44), (84, 10), (16, 10)], "#44663a", width=2.5, frames="2")
    a.rect(16, 44, 68, 10, "#3a2516", stroke=None, frames="2")


@item(44, "note with four digits")
def _(a):
    # folded shut: its lock answers only once it is taken, so the digits show only in its close-up
    a.poly(rot(box(22, 30, 56, 42), 50, 50, -5), "#fff6a8")
    a.poly(rot([(62, 30), (78, 30), (78, 46)], 50, 50, -5), "#e8dc86", width=1.5)
    a.line(rot([(26, 52), (74, 52)], 50, 50, -5), stroke="#c9b860", width=1.5)


@opened(44)
def _(a):
    a.poly(rot(box(12, 16, 76, 68), 50, 50, -5), "#fff6a8")
    a.text(10, 32, 80, 36, "".join(str(t - 1) for t in LOCK_CLUES[44][1]), 26, CLUE)


@item(45, "watering can")
def _(a):
    a.poly([(24, 40), (70, 40), (74, 88), (20, 88)], GREEN, width=2.5)
    a.poly(bar(68, 76, 94, 36, 7), GREEN, width=2)
    a.poly([(90, 30), (100, 38), (94, 44), (86, 38)], "#2f8c4c", width=1.5)
    # full to the brim: water at the mouth and dripping from the rose, so a player knows
    a.ellipse(25, 34, 44, 11, "#4fa3c7", width=2)
    a.ellipse(33, 36, 16, 4, WHITE, stroke=None, alpha=0.6)
    for cx, cy, s in ((95, 52, 4), (91, 66, 3.2)):
        a.path([("M", cx, cy - 1.6 * s), ("Q", cx + s, cy, cx, cy + s), ("Q", cx - s, cy, cx, cy - 1.6 * s), ("Z",)],
               "#4fa3c7", width=1)
    a.path([("M", 30, 40), ("C", 30, 14, 64, 14, 64, 40)], stroke=OL, body=12)
    a.path([("M", 30, 40), ("C", 30, 14, 64, 14, 64, 40)], stroke="#2f8c4c", body=6)
    a.line([(28, 52), (66, 52)], stroke=WHITE, width=1.5, alpha=0.5)


@item(46, "power plug and cable")
def _(a):
    a.path([("M", 34, 60), ("C", 20, 90, 50, 92, 46, 76), ("C", 42, 60, 70, 62, 66, 80), ("C", 64, 92, 88, 92, 92, 76)],
           stroke=OL, body=9)
    a.path([("M", 34, 60), ("C", 20, 90, 50, 92, 46, 76), ("C", 42, 60, 70, 62, 66, 80), ("C", 64, 92, 88, 92, 92, 76)],
           stroke="#f3e6c4", body=5)
    a.rrect(18, 28, 34, 34, 8, "#f3e6c4", width=2.5)
    a.rect(24, 10, 6, 20, METAL, width=1.5)
    a.rect(40, 10, 6, 20, METAL, width=1.5)


@item(47, "pocket watch")
def _(a):
    a.path([("M", 50, 16), ("C", 64, 2, 86, 6, 92, 22)], stroke=BRASS_D, body=6)
    a.rrect(44, 10, 12, 10, 3, BRASS, width=1.5)
    a.circle(50, 56, 36, BRASS, width=2.5)
    a.circle(50, 56, 29, PAPER, width=1.5)
    for k in range(12):
        ang = math.radians(k * 30)
        a.line([(50 + 24 * math.sin(ang), 56 - 24 * math.cos(ang)), (50 + 28 * math.sin(ang), 56 - 28 * math.cos(ang))],
               stroke=OL, width=1.2)
    a.line([(50, 56), (50, 36)], stroke=OL, width=2)
    a.line([(50, 56), (64, 62)], stroke=OL, width=2)
    a.circle(50, 56, 2.5, RED, stroke=None)


@item(48, "hand saw")
def _(a):
    teeth = [(36, 66)]
    for i in range(10):
        x = 36 + i * 5.8
        teeth += [(x + 2.9, 71), (x + 5.8, 66)]
    a.poly([(36, 30), (96, 52), (94, 66)] + teeth[::-1], METAL, width=2)
    a.line([(40, 36), (92, 56)], stroke=WHITE, width=1.5, alpha=0.6)
    a.path([("M", 6, 26), ("L", 38, 24), ("L", 40, 70), ("L", 10, 74), ("Q", 2, 50, 6, 26), ("Z",)], WOOD, width=2.5)
    a.ellipse(14, 36, 16, 24, PAPER2, width=1.5)


@item(49, "star chart")
def _(a):
    a.rect(10, 12, 80, 76, "#1c2a55", width=2.5)
    pts = [(24, 30), (38, 24), (50, 38), (66, 30), (76, 50), (58, 66), (34, 72)]
    a.line(pts, stroke="#9ab0e8", width=1, alpha=0.8)
    for x, y in pts:
        a.poly(star(x, y, 4.5, 2, 4, turn=-90), "#fff3a8", stroke=None)
    for x, y in ((18, 60), (84, 20), (46, 84), (82, 76)):
        a.circle(x, y, 1.5, WHITE, stroke=None)


# Opened, the chart shows six constellations in two rows, read like a line of text, each named
# by a letter; the dashed track joins them in reading order. The letters are the word the
# chart's combination needs (the same word in every room that reads it).
@opened(49)
def _(a):
    words = clue_words(*CLUE_SOURCES[49][0][1:])[1]
    assert all(clue_words(c, t)[1] == words for _, c, t in CLUE_SOURCES[49]), "the chart serves one word"
    a.rect(2, 2, 96, 96, "#1c2a55", fill2="#101836", grad=(0, 2, 0, 98), width=2.5)
    for x, y in ((8, 10), (30, 6), (56, 8), (92, 8), (6, 52), (50, 50), (94, 54), (20, 94), (74, 94)):
        a.circle(x, y, 0.8, WHITE, stroke=None, alpha=0.7)
    shapes = [[(-7, -5), (0, -8), (6, -2), (-2, 4)], [(-6, 4), (0, -7), (7, 3)], [(-7, -6), (-1, 5), (7, -4)],
              [(-6, -6), (6, -4), (-4, 2), (7, 6)], [(-7, 5), (-4, -6), (3, 0), (7, -6)], [(-6, -2), (2, -7), (6, 4)]]
    centres = [(18, 24), (50, 24), (82, 24), (18, 66), (50, 66), (82, 66)]
    track = []
    for k, ((cx, cy), pts, letter) in enumerate(zip(centres, shapes, words)):
        star_pts = [(cx + dx, cy + dy) for dx, dy in pts]
        a.line(star_pts, stroke="#9ab0e8", width=1, alpha=0.8)
        for x, y in star_pts:
            a.poly(star(x, y, 2.6, 1.1, 4, turn=-90), "#fff3a8", stroke=None)
        a.text(cx - 9, cy + 8, 18, 12, letter, 10, "#f2c14e")
        track.append((cx - 12, cy + 2) if k % 3 == 0 else (cx, cy + 2))
    # the track in reading order: along the top row, then along the bottom row
    for k, ((x0, y0), (x1, y1)) in enumerate(zip(track, track[1:])):
        if k == 2:
            continue
        n = 6
        for i in range(n):
            if i % 2 == 0:
                a.line([(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n),
                        (x0 + (x1 - x0) * (i + 1) / n, y0 + (y1 - y0) * (i + 1) / n)], stroke="#f2c14e", width=1, alpha=0.55)
    for x, y in (track[0], track[3]):
        a.poly([(x - 6, y - 4), (x - 1, y), (x - 6, y + 4)], "#f2c14e", stroke=None)


def crystal(a, colour, light):
    a.poly([(50, 8), (70, 28), (66, 84), (50, 94), (34, 84), (30, 28)], colour, width=2.5)
    a.poly([(50, 8), (56, 30), (54, 86), (50, 94), (46, 86), (44, 30)], light, width=1, alpha=0.8)
    a.line([(30, 28), (44, 30), (56, 30), (70, 28)], stroke=OL, width=1, alpha=0.6)


@item(50, "violet crystal")
def _(a):
    crystal(a, PURPLE, "#c9a2f0")


@item(51, "cyan crystal")
def _(a):
    crystal(a, "#3aa3c7", "#a8e4f4")


@item(52, "glass marble")
def _(a):
    a.circle(50, 52, 32, "#9be0f0", width=2.5, alpha=0.9)
    a.path([("M", 30, 50), ("C", 40, 30, 60, 70, 70, 48)], stroke=BLUE, body=8)
    a.circle(40, 40, 6, WHITE, stroke=None, alpha=0.8)


@item(53, "ticket")
def _(a):
    a.path([("M", 8, 30), ("L", 92, 30), ("L", 92, 44), ("C", 84, 46, 84, 56, 92, 58), ("L", 92, 72), ("L", 8, 72),
            ("L", 8, 58), ("C", 16, 56, 16, 46, 8, 44), ("Z",)], ORANGE, width=2.5)
    a.line([(68, 32), (68, 70)], stroke="#9a4128", width=1.5, alpha=0.7)
    a.poly(star(38, 51, 12, 5), "#fff3a8", width=1.5)
    a.circle(80, 51, 5, "#fff3a8", width=1)


@item(54, "business card")
def _(a):
    a.rect(8, 26, 84, 50, WHITE, width=2)
    a.circle(26, 46, 10, BLUE, width=1.5)
    a.poly([(20, 50), (26, 38), (32, 50)], WHITE, stroke=None)
    a.line([(42, 40), (84, 40)], stroke=INK, width=2.5)
    paper_lines(a, 42, 84, 52, 2, 8, color=STEEL)
    a.line([(16, 66), (84, 66)], stroke=STEEL, width=1)


@item(55, "bookmark")
def _(a):
    a.poly([(36, 6), (64, 6), (64, 74), (50, 62), (36, 74)], "#4fa3c7", width=2.5)
    a.poly(star(50, 28, 9, 4), "#fff3a8", width=1)
    a.line([(50, 62), (50, 80)], stroke=RED, width=2)
    a.poly([(44, 80), (56, 80), (60, 96), (40, 96)], RED, width=1.5)


@item(56, "briefcase", frames=2)
def _(a):
    a.path([("M", 36, 30), ("L", 36, 20), ("Q", 50, 14, 64, 20), ("L", 64, 30)], stroke=OL, body=9, frames="1")
    a.path([("M", 36, 30), ("L", 36, 20), ("Q", 50, 14, 64, 20), ("L", 64, 30)], stroke=WOOD_D, body=5, frames="1")
    a.rrect(8, 30, 84, 58, 6, "#8a5a34", width=2.5, frames="1")
    a.line([(8, 44), (92, 44)], stroke="#5a3a1f", width=1.5, frames="1")
    for x in (18, 74):
        a.rect(x, 40, 8, 10, BRASS, width=1.2, frames="1")
    # one window per letter wheel of its lock
    a.rrect(29, 38, 42, 14, 2, BRASS, width=1.2, frames="1")
    for i in range(6):
        a.rect(31 + i * 6.5, 40, 5, 10, PAPER, width=0.8, frames="1")
    # 2: open, the lid up
    a.poly([(8, 48), (92, 48), (88, 12), (12, 12)], "#8a5a34", width=2.5, frames="2")
    a.poly([(14, 46), (86, 46), (83, 17), (17, 17)], "#c9a27a", width=1, frames="2")
    a.rrect(8, 48, 84, 40, 6, "#8a5a34", width=2.5, frames="2")
    a.rect(14, 48, 72, 10, "#3a2516", stroke=None, frames="2")


@item(57, "scroll")
def _(a):
    a.rect(22, 22, 56, 58, "#f1e2b0")
    a.ellipse(16, 12, 68, 16, "#e2cc8a", width=2)
    a.ellipse(16, 74, 68, 16, "#e2cc8a", width=2)
    paper_lines(a, 30, 70, 36, 4, 9, color=WOOD_D)
    a.rect(44, 42, 12, 20, RED, width=1.5)


@item(58, "desk calendar")
def _(a):
    a.poly([(10, 90), (26, 20), (74, 20), (90, 90)], DARK, width=2.5)
    a.rect(22, 26, 56, 58, PAPER, width=2)
    a.rect(22, 26, 56, 14, RED, width=2)
    for x in (32, 50, 68):
        a.circle(x, 26, 3.5, METAL, width=1.2)
    a.text(22, 44, 56, 34, "31", 28, OL)


@item(59, "photo strip")
def _(a):
    a.rect(32, 6, 36, 90, WHITE, width=2)
    for i, (sky, face) in enumerate(((GLASS, "#f2c9a0"), ("#f4d6e0", "#f2c9a0"), ("#d8f0c8", "#f2c9a0"))):
        y = 11 + i * 28
        a.rect(36, y, 28, 24, sky, width=1)
        a.circle(50, y + 12, 6, face, width=1)
        a.rect(42, y + 18, 16, 6, "#2b4a7a", stroke=None)


@item(60, "feather")
def _(a):
    a.path([("M", 20, 90), ("C", 30, 50, 60, 20, 86, 10), ("C", 80, 40, 56, 70, 20, 90), ("Z",)], WHITE, width=2)
    a.line([(20, 90), (80, 16)], stroke=STEEL, width=1.5)
    for t in (0.35, 0.5, 0.65):
        x, y = 20 + 60 * t, 90 - 74 * t
        a.line([(x, y), (x + 12, y + 6)], stroke=STEEL, width=1)


@item(61, "lever with a red knob")
def _(a):
    # a loose lever lying on its side: the square shank that fits a square hole, the arm, the knob
    a.ellipse(8, 70, 86, 12, "#000000", stroke=None, alpha=0.18)
    a.poly(bar(28, 58, 76, 40, 10), METAL, width=2)
    a.line([(30, 55), (74, 38.5)], stroke=WHITE, width=1.5, alpha=0.6)
    a.rect(18, 50, 14, 14, STEEL, width=2)
    a.rect(4, 46, 20, 20, METAL, width=2.5)
    a.rect(9, 51, 10, 10, DARK, stroke=None, alpha=0.35)
    a.circle(80, 38, 13, RED, width=2.5)
    a.circle(76, 34, 4, WHITE, stroke=None, alpha=0.6)


@item(62, "spray can")
def _(a):
    a.rrect(28, 26, 44, 66, 6, "#4fa3c7", width=2.5)
    a.rect(28, 44, 44, 24, WHITE, width=1.5)
    a.text(28, 47, 44, 18, "OIL", 12, OL)
    a.poly([(34, 26), (66, 26), (60, 16), (40, 16)], METAL, width=2)
    a.rect(44, 6, 12, 10, RED, width=1.5)


# Lying face down: its pips would be digits that no lock uses, so only the tag carries the code.
@item(63, "domino")
def _(a):
    a.rrect(30, 6, 40, 88, 6, "#2f2a26", width=2.5)
    a.rrect(35, 11, 30, 78, 4, "#3f3832", stroke=None)
    a.line([(34, 50), (66, 50)], stroke="#6b625a", width=2.5)
    a.line([(35, 12), (35, 88)], stroke="#6b625a", width=1, alpha=0.6)


@item(64, "sticky note")
def _(a):
    a.poly([(14, 14), (86, 14), (86, 72), (68, 88), (14, 88)], "#fff27a")
    a.poly([(68, 88), (86, 72), (70, 72)], "#e8d650", width=1.5)
    a.rect(14, 14, 72, 10, "#f2e060", stroke=None)
    paper_lines(a, 22, 78, 40, 3, 12, color=INK)


@item(65, "horseshoe magnet")
def _(a):
    a.path([("M", 22, 30), ("L", 22, 56), ("C", 22, 86, 78, 86, 78, 56), ("L", 78, 30)], stroke=OL, body=34)
    a.path([("M", 22, 30), ("L", 22, 56), ("C", 22, 86, 78, 86, 78, 56), ("L", 78, 30)], stroke=RED, body=27)
    a.rect(5, 12, 34, 20, METAL, width=2)
    a.rect(61, 12, 34, 20, METAL, width=2)


@item(66, "poster")
def _(a):
    a.rect(14, 8, 72, 86, "#f6e7c8", width=2)
    a.rect(20, 14, 60, 50, "#2b4a7a", width=1.5)
    a.poly(star(50, 38, 18, 8), YELLOW, width=1.5)
    a.line([(22, 74), (78, 74)], stroke=RED, width=3)
    a.line([(30, 84), (70, 84)], stroke=INK, width=1.5)
    for x, y in ((12, 6), (84, 6)):
        a.rect(x, y, 8, 8, "#bfe3f5", stroke=None, alpha=0.8)


@item(67, "menu card")
def _(a):
    a.poly([(16, 10), (50, 16), (50, 92), (16, 86)], "#7a1e2a", width=2)
    a.poly([(50, 16), (84, 10), (84, 86), (50, 92)], "#f6e7c8", width=2)
    a.line([(58, 22), (78, 20)], stroke="#7a1e2a", width=2.5)
    paper_lines(a, 56, 80, 38, 5, 9, color=INK)
    a.poly(star(33, 48, 8, 3.5), BRASS, width=1)


@item(68, "pennant")
def _(a):
    a.poly(bar(16, 96, 16, 6, 5), WOOD, width=1.5)
    a.poly([(18, 12), (92, 34), (18, 58)], RED, width=2.5)
    a.poly([(18, 26), (56, 35), (18, 44)], WHITE, stroke=None, alpha=0.8)
    a.circle(16, 6, 4, BRASS, width=1.2)


@item(69, "tube of glue")
def _(a):
    a.path([("M", 10, 40), ("L", 66, 34), ("L", 76, 42), ("L", 76, 58), ("L", 66, 66), ("L", 10, 60), ("Z",)], WHITE,
           width=2.5)
    a.rect(10, 38, 8, 24, METAL, width=1.5)
    a.rect(76, 44, 12, 12, METAL, width=1.5)
    a.rrect(86, 40, 10, 20, 3, RED, width=1.5)
    a.rect(26, 44, 36, 12, RED, stroke=None)
    a.circle(44, 50, 4, WHITE, stroke=None)


@item(70, "pink crystal")
def _(a):
    crystal(a, "#e0608a", "#f4b0c8")


@item(71, "winding key")
def _(a):
    a.poly(bar(50, 50, 50, 92, 8), BRASS, width=2)
    a.rect(44, 84, 12, 10, BRASS_D, width=1.5)
    a.path([("M", 50, 50), ("C", 20, 60, 6, 30, 22, 18), ("C", 34, 8, 46, 24, 50, 50), ("Z",)], BRASS, width=2.5)
    a.path([("M", 50, 50), ("C", 80, 60, 94, 30, 78, 18), ("C", 66, 8, 54, 24, 50, 50), ("Z",)], BRASS, width=2.5)
    a.circle(50, 48, 6, BRASS_D, width=1.5)


@item(72, "music box", frames=2)
def _(a):
    a.rect(10, 46, 80, 42, WOOD, width=2.5)
    a.rect(10, 46, 80, 6, WOOD_D, width=1.5)
    a.circle(84, 66, 4, OL, stroke=None)
    # 1: shut
    a.rect(8, 32, 84, 16, WOOD, width=2.5, frames="1")
    a.poly(star(50, 40, 6, 2.5), BRASS, width=1, frames="1")
    # 2: the lid up, the dancer out
    a.poly([(8, 46), (92, 46), (86, 14), (14, 14)], WOOD_D, width=2.5, frames="2")
    a.poly([(16, 44), (84, 44), (79, 19), (21, 19)], "#e0a0b8", width=1, frames="2")
    a.circle(50, 26, 4, "#f2c9a0", width=1, frames="2")
    a.poly([(50, 30), (60, 44), (40, 44)], "#f08ab0", width=1, frames="2")
    a.line([(50, 44), (50, 50)], stroke=OL, width=1.5, frames="2")


@item(73, "hex key")
def _(a):
    a.path([("M", 24, 20), ("L", 24, 74), ("Q", 24, 84, 34, 84), ("L", 84, 84)], stroke=OL, body=20)
    a.path([("M", 24, 20), ("L", 24, 74), ("Q", 24, 84, 34, 84), ("L", 84, 84)], stroke=STEEL, body=13)
    a.line([(22, 22), (22, 74)], stroke=WHITE, width=1.5, alpha=0.6)
    a.poly(ngon(24, 18, 6, 6), METAL, width=1.5)


@item(74, "blueprint")
def _(a):
    a.rect(8, 14, 84, 72, "#2f5fb0", width=2.5)
    for i in range(1, 6):
        a.line([(8 + i * 14, 14), (8 + i * 14, 86)], stroke=WHITE, width=0.8, alpha=0.25)
    a.line([(20, 72), (20, 32), (54, 24), (80, 32), (80, 72), (20, 72)], stroke=WHITE, width=1.5)
    a.rect(44, 50, 14, 22, stroke=WHITE, width=1.5)
    a.rect(26, 42, 12, 10, stroke=WHITE, width=1.2)
    a.rect(64, 42, 12, 10, stroke=WHITE, width=1.2)


@item(75, "pipe elbow")
def _(a):
    a.path([("M", 16, 34), ("L", 50, 34), ("Q", 66, 34, 66, 50), ("L", 66, 82)], stroke=OL, body=32)
    a.path([("M", 16, 34), ("L", 50, 34), ("Q", 66, 34, 66, 50), ("L", 66, 82)], stroke=STEEL, body=25)
    a.path([("M", 16, 27), ("L", 50, 27), ("Q", 73, 27, 73, 50), ("L", 73, 82)], stroke=WHITE, width=2, alpha=0.5)
    a.rect(6, 16, 12, 36, METAL, width=2)
    a.rect(46, 80, 40, 12, METAL, width=2)


@item(76, "valve wheel")
def _(a):
    a.circle(50, 50, 40, stroke=OL, body=18)
    a.circle(50, 50, 40, stroke=RED, body=12)
    for k in range(5):
        ang = math.radians(-90 + k * 72)
        a.poly(bar(50, 50, 50 + 38 * math.cos(ang), 50 + 38 * math.sin(ang), 6), RED, width=1.5)
    a.circle(50, 50, 10, METAL, width=2)


@item(77, "scissors")
def _(a):
    a.poly([(50, 50), (88, 10), (92, 16)], METAL, width=2)
    a.poly([(50, 50), (12, 10), (8, 16)], METAL, width=2)
    a.circle(50, 50, 3, DARK, stroke=None)
    a.ellipse(22, 56, 26, 30, stroke=OL, body=12)
    a.ellipse(22, 56, 26, 30, stroke=ORANGE, body=7)
    a.ellipse(52, 56, 26, 30, stroke=OL, body=12)
    a.ellipse(52, 56, 26, 30, stroke=ORANGE, body=7)


@item(78, "bag of coins")
def _(a):
    a.path([("M", 36, 28), ("C", 4, 50, 10, 92, 50, 92), ("C", 90, 92, 96, 50, 64, 28), ("Z",)], "#c9a25e", width=2.5)
    a.poly([(34, 28), (66, 28), (72, 14), (28, 14)], "#c9a25e", width=2)
    a.line([(34, 28), (66, 28)], stroke=RED, width=3)
    a.circle(50, 64, 14, BRASS, width=2)
    a.text(40, 55, 20, 18, "$", 14, BRASS_D)


@item(79, "diary")
def _(a):
    a.rrect(16, 10, 62, 80, 5, "#5a3a1f", width=2.5)
    a.rect(78, 14, 6, 72, "#f3e6c4", width=1.5)
    a.rect(60, 44, 28, 14, "#3a2516", width=1.5)
    a.circle(80, 51, 4, BRASS, width=1.2)
    a.rect(28, 24, 36, 12, "#e6d2b0", width=1)


@item(80, "red push button")
def _(a):
    a.rrect(14, 58, 72, 28, 6, DARK, width=2.5)
    a.ellipse(22, 30, 56, 36, RED, width=2.5)
    a.rect(22, 48, 56, 16, RED, stroke=None)
    a.line([(22, 48), (22, 64)], stroke=OL, width=2)
    a.line([(78, 48), (78, 64)], stroke=OL, width=2)
    a.ellipse(34, 34, 22, 10, WHITE, stroke=None, alpha=0.4)


@item(81, "green push button")
def _(a):
    a.rrect(14, 58, 72, 28, 6, DARK, width=2.5)
    a.ellipse(22, 30, 56, 36, GREEN, width=2.5)
    a.rect(22, 48, 56, 16, GREEN, stroke=None)
    a.line([(22, 48), (22, 64)], stroke=OL, width=2)
    a.line([(78, 48), (78, 64)], stroke=OL, width=2)
    a.ellipse(34, 34, 22, 10, WHITE, stroke=None, alpha=0.4)


@item(82, "blue push button")
def _(a):
    a.rrect(14, 58, 72, 28, 6, DARK, width=2.5)
    a.ellipse(22, 30, 56, 36, BLUE, width=2.5)
    a.rect(22, 48, 56, 16, BLUE, stroke=None)
    a.line([(22, 48), (22, 64)], stroke=OL, width=2)
    a.line([(78, 48), (78, 64)], stroke=OL, width=2)
    a.ellipse(34, 34, 22, 10, WHITE, stroke=None, alpha=0.4)


# The path board's plan (assets/puzzles/path.clip, 600 x 400) drawn on paper: its red bars, the
# zig-zag lanes between them, the start token, the stops in their order and the star.
MAZE_BARS = [(112, 0), (229, 110), (346, 0), (463, 110)]  # 25 x 290 each
MAZE_ROUTE = [(66, 60), (66, 335), (183, 335), (183, 65), (300, 65), (300, 335), (417, 335), (417, 65),
              (534, 65), (534, 335)]
MAZE_STOPS = [(66, 168), (124.5, 335), (183, 208), (241.5, 65), (300, 208), (358.5, 335), (417, 208),
              (475.5, 65), (534, 168), (534, 258)]


def maze_map(a, numbers):
    s, ox, oy = 0.15, 5, 20
    P = lambda x, y: (ox + x * s, oy + y * s)
    a.rect(ox, oy, 600 * s, 400 * s, PAPER2, width=2.5)
    for bx, by in MAZE_BARS:
        x, y = P(bx, by)
        a.rect(x, y, 25 * s, 290 * s, "#b8412f", width=1.5)
    a.line([P(*q) for q in MAZE_ROUTE], stroke="#d9443a", width=2.5 if numbers else 3, alpha=0.85)
    for k, q in enumerate(MAZE_STOPS, 1):
        x, y = P(*q)
        if numbers:
            a.circle(x, y, 3.6, "#f2c14e", width=1)
            a.text(x - 4, y - 3, 8, 6, str(k), 4.2 if k < 10 else 3.4, OL)
        else:
            a.circle(x, y, 2.2, "#f2c14e", width=1)
    x, y = P(66, 60)
    a.circle(x, y, 4.5, "#d9443a", width=1.5)
    a.poly([(x - 1.5, y - 2.5), (x + 1.5, y - 2.5), (x + 1.5, y), (x + 3, y), (x, y + 3), (x - 3, y), (x - 1.5, y)],
           PAPER, stroke=None)
    x, y = P(534, 335)
    a.poly(star(x, y, 5.5, 2.3), "#f2c14e", width=1.5)


@item(83, "maze map")
def _(a):
    maze_map(a, numbers=False)


@opened(83)
def _(a):
    maze_map(a, numbers=True)


@item(84, "lighter")
def _(a):
    a.path([("M", 50, 8), ("C", 62, 20, 60, 30, 50, 36), ("C", 40, 30, 38, 20, 50, 8), ("Z",)], ORANGE, width=1.5)
    a.path([("M", 50, 18), ("C", 56, 24, 55, 30, 50, 33), ("C", 45, 30, 44, 24, 50, 18), ("Z",)], "#fff3a8", stroke=None)
    a.rect(34, 36, 32, 12, METAL, width=2)
    for x in (40, 46, 52, 58):
        a.circle(x, 42, 1.5, DARK, stroke=None)
    a.rrect(30, 48, 40, 44, 5, STEEL, width=2.5)
    a.line([(36, 54), (36, 86)], stroke=WHITE, width=1.5, alpha=0.5)


@item(85, "handwritten letter")
def _(a):
    a.poly(rot(box(18, 8, 64, 84), 50, 50, 5), PAPER)
    for i in range(6):
        y = 20 + i * 10
        a.path([("M", 26, y), ("Q", 34, y - 3, 42, y), ("Q", 52, y + 3, 60, y), ("Q", 66, y - 2, 72 - (10 if i == 5 else 0), y)],
               stroke=BLUE, width=1.2)
    a.path([("M", 48, 82), ("C", 54, 74, 60, 88, 70, 78)], stroke=BLUE, width=1.5)


@item(86, "tile marked I")
def _(a):
    a.rrect(18, 18, 64, 64, 8, "#f6e7c8", width=2.5)
    a.rrect(24, 24, 52, 52, 5, stroke=WOOD_D, width=1)
    a.text(18, 26, 64, 48, "I", 38, "#2b4a7a")


@item(87, "tile marked II")
def _(a):
    a.rrect(18, 18, 64, 64, 8, "#f6e7c8", width=2.5)
    a.rrect(24, 24, 52, 52, 5, stroke=WOOD_D, width=1)
    a.text(18, 26, 64, 48, "II", 38, "#2b4a7a")


@item(88, "tile marked III")
def _(a):
    a.rrect(18, 18, 64, 64, 8, "#f6e7c8", width=2.5)
    a.rrect(24, 24, 52, 52, 5, stroke=WOOD_D, width=1)
    a.text(18, 26, 64, 48, "III", 34, "#2b4a7a")


@item(89, "punch card")
def _(a):
    a.poly([(8, 30), (84, 30), (92, 38), (92, 74), (8, 74)], "#efe0b8", width=2)
    for r in range(4):
        for c in range(9):
            if (r * 5 + c * 3) % 4 == 0:
                a.rect(16 + c * 8, 38 + r * 9, 4, 6, OL, stroke=None)
            else:
                a.rect(16 + c * 8, 38 + r * 9, 4, 6, "#d6c290", stroke=None)


@item(90, "power drill")
def _(a):
    a.rrect(14, 26, 56, 26, 10, YELLOW, width=2.5)
    a.poly([(34, 50), (54, 50), (50, 86), (30, 86)], "#2b2118", width=2)
    a.rect(26, 84, 32, 10, YELLOW, width=2)
    a.rect(70, 32, 10, 14, DARK, width=2)
    a.poly(bar(80, 39, 96, 39, 4), METAL, width=1.5)
    a.circle(26, 39, 5, "#2b2118", stroke=None)


@item(91, "sewing button")
def _(a):
    a.circle(50, 50, 34, "#4fa3c7", width=2.5)
    a.circle(50, 50, 26, stroke="#2f7fa3", width=1.5)
    for x, y in ((42, 42), (58, 42), (42, 58), (58, 58)):
        a.circle(x, y, 4, OL, stroke=None)


@item(92, "cassette tape")
def _(a):
    a.rrect(8, 24, 84, 54, 5, "#2b2118", stroke=OL, width=2.5)
    a.rect(16, 30, 68, 24, "#f6e7c8", width=1.5)
    a.line([(20, 36), (80, 36)], stroke=RED, width=2)
    for cx in (34, 66):
        a.circle(cx, 46, 7, WHITE, width=1.5)
        a.circle(cx, 46, 3, OL, stroke=None)
    a.poly([(28, 78), (32, 64), (68, 64), (72, 78)], DARK, width=1.5)


@item(93, "coil spring")
def _(a):
    pts = []
    for i in range(57):
        t = i / 56
        pts.append((50 + 24 * math.sin(t * 2 * math.pi * 7), 10 + 80 * t))
    a.line(pts, stroke=OL, body=9)
    a.line(pts, stroke=METAL, body=5)


def chip(a, colour, suit):
    a.circle(50, 50, 40, colour if colour != "black" else "#2b2118", width=2.5)
    for k in range(8):
        ang = math.radians(k * 45)
        a.poly(bar(50 + 32 * math.cos(ang), 50 + 32 * math.sin(ang), 50 + 40 * math.cos(ang), 50 + 40 * math.sin(ang), 8),
               WHITE, stroke=None)
    a.circle(50, 50, 26, WHITE, width=1.5)
    ink = RED if suit in ("heart", "diamond") else OL
    if suit == "heart":
        a.path(heart(50, 52, 14), ink, stroke=None)
    elif suit == "diamond":
        a.poly(diamond(50, 50, 24, 34), ink, stroke=None)
    elif suit == "spade":
        a.path(spade(50, 48, 15), ink, stroke=None)
    else:
        for cx, cy in ((50, 40), (41, 53), (59, 53)):
            a.circle(cx, cy, 7.5, ink, stroke=None)
        a.poly([(47, 52), (53, 52), (57, 66), (43, 66)], ink, stroke=None)


@item(94, "spade chip")
def _(a):
    chip(a, "#3a6fd9", "spade")


@item(95, "heart chip")
def _(a):
    chip(a, RED, "heart")


@item(96, "diamond chip")
def _(a):
    chip(a, ORANGE, "diamond")


@item(97, "club chip")
def _(a):
    chip(a, GREEN, "club")


@item(98, "cipher wheel")
def _(a):
    a.circle(50, 50, 42, BRASS, width=2.5)
    a.circle(50, 50, 30, "#f6e7c8", width=2)
    for k in range(16):
        ang = math.radians(k * 22.5)
        a.line([(50 + 30 * math.cos(ang), 50 + 30 * math.sin(ang)), (50 + 42 * math.cos(ang), 50 + 42 * math.sin(ang))],
               stroke=BRASS_D, width=1)
    a.text(36, 13, 28, 12, "A", 10, OL)
    a.text(36, 75, 28, 12, "N", 10, OL)
    a.poly([(50, 28), (55, 50), (50, 56), (45, 50)], RED, width=1)
    a.circle(50, 50, 4, OL, stroke=None)


# Opened, the wheel shows its two alphabets: the fixed brass ring outside and the turning paper
# disc inside, set so that A stands over N; the pointer marks the setting.
@opened(98)
def _(a):
    a.circle(50, 50, 48, BRASS, width=2.5)
    a.circle(50, 50, 37, "#f6e7c8", width=2)
    a.circle(50, 50, 24, "#e8d6ae", width=1.5)
    for k in range(26):
        ang = math.radians(-90 + k * 360 / 26)
        edge = math.radians(-90 + (k + 0.5) * 360 / 26)
        a.line([(50 + 37 * math.cos(edge), 50 + 37 * math.sin(edge)), (50 + 48 * math.cos(edge), 50 + 48 * math.sin(edge))],
               stroke=BRASS_D, width=0.8)
        a.line([(50 + 24 * math.cos(edge), 50 + 24 * math.sin(edge)), (50 + 37 * math.cos(edge), 50 + 37 * math.sin(edge))],
               stroke=WOOD_D, width=0.6, alpha=0.6)
        for r, ch in ((42.5, chr(65 + k)), (30.5, chr(65 + (k + 13) % 26))):
            x, y = 50 + r * math.cos(ang), 50 + r * math.sin(ang)
            a.text(x - 4, y - 3.4, 8, 7, ch, 5.2, OL)
    a.poly([(50, 24), (54, 46), (50, 52), (46, 46)], RED, width=1)
    a.circle(50, 50, 4, OL, stroke=None)


@item(99, "sealed secret note")
def _(a):
    a.poly(rot(box(12, 22, 76, 56), 50, 50, -4), "#f1e2b0")
    a.line(rot([(12, 50), (88, 50)], 50, 50, -4), stroke=WOOD_D, width=1, alpha=0.6)
    a.line(rot([(50, 22), (50, 78)], 50, 50, -4), stroke=WOOD_D, width=1, alpha=0.6)
    a.circle(50, 50, 12, PURPLE, width=1.5)
    a.poly(star(50, 50, 6, 2.5), "#c9a2f0", stroke=None)


@item(100, "pickaxe")
def _(a):
    a.poly(bar(30, 92, 62, 22, 9), WOOD, width=2.5)
    a.path([("M", 12, 34), ("Q", 50, 2, 92, 30), ("L", 88, 36), ("Q", 54, 16, 16, 40), ("Z",)], STEEL, width=2.5)
    a.rect(56, 18, 12, 14, DARK, width=1.5)


# --- the combinations that clues show

CLUE_SOURCES = {}  # item -> [(levels, cycle, targets)]
LOCK_CLUES = {}    # item -> (cycle, targets) of the dial lock that needs the item
# Items whose tag holds only half of the clue, the room showing the other half once the rule's
# other condition holds. 38: the TV guide lists tonight's channels in order; room 49's TV, once
# it has power, shows the letter each channel carries.
HALF_CLUES = {38: ["2", "4", "1", "3"]}


def read_rules():
    cat = catalogues()
    for family in cat["dialFamilies"]:
        for r in family["rules"]:
            if r["item"]:
                CLUE_SOURCES.setdefault(r["item"], []).append((list(r["levels"]), r["cycle"], list(r["targets"])))
    assert CLUE_SOURCES, "no combination rule in the catalogues"
    for lock in cat["locks"]:
        if lock["condition"] == "ItemFlag" and lock["conditionClip"] is None:
            LOCK_CLUES[lock["item"]] = (lock["cycle"], list(lock["targets"]))
    assert 39 in LOCK_CLUES and 44 in LOCK_CLUES, "the dial locks' combinations were not read"


def clue_words(cycle, targets):
    """A combination as the dials show it: digits, letters or shapes (README, how dials show)."""
    if cycle == 26:
        return "letters", [chr(64 + t) for t in targets]
    if cycle <= 6:
        return "shapes", [t - 1 for t in targets]
    return "digits", [str(t - 1) for t in targets]


# --- the inventory strip

SLOT_W, SLOT_H = 66, 57
GRID_X = 17
ITEM_SCALE, ITEM_X, ITEM_Y = 0.5, 8, 3.5  # the 100 box in the 66 x 57 of a slot


def look_items():
    """Items whose inventory clip holds a look clip of its own name (frame = state)."""
    return {1, 6, 14, 24, 43, 56, 72}


def inventory():
    o = ["# Generated by tools/gen_inventory.py: edit that, not this.",
         "# The inventory strip of the play page: 30 slots in 3 columns of 10, and the item clips",
         "# obj1 .. obj100, hidden until their item is picked up. Slot K is at column (K-1)%3, row (K-1)/3.",
         "# Each item clip places the item's drawing item.N (assets/items), which the rooms place too.",
         "symbol inventory_strip"]
    a = o.append
    for k in range(30):
        a("  place inv_slot as=pos%d %d %d" % (k + 1, GRID_X + (k % 3) * SLOT_W, (k // 3) * SLOT_H))
    for i in range(1, 101):
        a("  place inv.obj.%d as=obj%d 0 0 hidden stopped" % (i, i))
    a("end")
    a("")
    a("symbol inv_slot class=InventorySlot")
    # An opaque face: the selection glow lies behind the slot, and must show only around it.
    a("  rrect 3 2 60 53 8 fill=#372f29 stroke=#c9a97a99 width=2")
    a("end")
    a("")
    a("# The arrows under the strip. All 30 slots are in view, so they page nothing: the next arrow")
    a("# lights up while six items or more are held, and its cover dims it otherwise.")
    a("symbol inv.prevArrow")
    a("  rrect 0 0 80 52 12 fill=#5b3a22 stroke=#e3b341 width=2")
    a("  poly 22 36 58 36 40 14 fill=#f2c46d stroke=#2b1a0e width=1")
    a("end")
    a("")
    a("symbol inv.nextArrow")
    a("  rrect 0 0 80 52 12 fill=#5b3a22 stroke=#e3b341 width=2")
    a("  poly 22 16 58 16 40 38 fill=#f2c46d stroke=#2b1a0e width=1")
    a("end")
    a("")
    a("symbol inv.nextCover")
    a("  rrect 0 0 80 52 12 fill=#000000 alpha=0.3")
    a("end")
    a("")
    a("# The level key lying in a room or a puzzle: frame = stage. item.1 is its drawing.")
    a("symbol key_look frames=4")
    for st in range(1, 5):
        a("  place item.1 0 0 goto=%d frames=%d" % (st, st))
    a("end")
    for i in range(1, 101):
        a("")
        a("# %d: %s" % (i, NAMES[i]))
        if i == 40:
            a("symbol inv.obj.40 class=InventoryItem frames=2")
            a("  place item.40 0 0 goto=1 frames=1")
            a("  place item.40 0 0 goto=2 frames=2")
        else:
            a("symbol inv.obj.%d class=InventoryItem" % i)
            if i in look_items():
                a("  place item.%d as=obj%d 0 0 stopped" % (i, i))
            else:
                a("  place item.%d 0 0 stopped" % i)
        a("end")
    a("")
    return "\n".join(o)


def items_file(first, last):
    o = ["# Generated by tools/gen_inventory.py: edit that, not this.",
         "# The item drawings item.%d .. item.%d, each 66 x 57 with its origin at the top left, as a" % (first, last),
         "# slot of the inventory. A room places the same symbol as its pickable \"thing<N>\"",
         "# (stopped, or at goto=STAGE for the key). What each item is: assets/items.md."]
    for i in range(first, last + 1):
        art = Art()
        ITEMS[i](art)
        frames = FRAMES.get(i, 1)
        o.append("")
        o.append("# %d: %s" % (i, NAMES[i]) + ("" if frames == 1 else " (frames: %s)" % LOOK_NOTES.get(i, "")))
        o.append("symbol item.%d%s" % (i, "" if frames == 1 else " frames=%d" % frames))
        o.append("  rect 0 0 66 57 fill=#ffffff alpha=0  # takes the touch all over the slot")
        art.emit(ITEM_SCALE, ITEM_X, ITEM_Y, 1, o)
        o.append("end")
    o.append("")
    return "\n".join(o)


LOOK_NOTES = {
    1: "one per stage",
    6: "1 locked, 2 open",
    14: "1 off, 2 shining",
    24: "1 sealed, 2 open",
    40: "1 locked, 2 open",
    43: "1 locked, 2 open",
    56: "1 locked, 2 open",
    72: "1 shut, 2 open",
}


# --- the close-up panels

PANEL_W, PANEL_H = 640, 500
FACE_TOP, FACE_BOTTOM = -PANEL_H / 2 + 64, PANEL_H / 2 - 20  # the light face under the title
CLOSE_AT = (286, -226)
ZOOM = 3.2       # the 100 box in a panel
ZOOM_WIDTH = 2.0  # line weights in a panel, against a slot

# item -> panel (the close-up items); 30 and 43 open for no item
CLOSE_UPS = {3: 1, 4: 2, 6: 3, 7: 4, 10: 5, 12: 6, 14: 7, 20: 8, 21: 9, 24: 10, 25: 11, 26: 12, 33: 13, 34: 14,
             38: 15, 39: 16, 40: 17, 41: 18, 43: 19, 44: 20, 47: 21, 49: 22, 53: 24, 54: 25, 55: 26, 56: 23, 57: 27,
             58: 28, 59: 29, 63: 31, 64: 32, 66: 33, 67: 34, 68: 35, 72: 36, 74: 37, 78: 38, 79: 39, 83: 40, 85: 41,
             89: 42, 92: 44, 98: 45, 99: 46}
# where each panel is drawn before its first opening: its parking place below the page
PARK = {1: (523.3, 1495.2), 2: (523.3, 1495.2), 3: (523.3, 1495.2), 4: (523.3, 1495.2), 5: (523.3, 1495.2),
        6: (523.3, 1495.2), 7: (523.3, 1495.2), 8: (523.3, 2095.2), 9: (523.3, 2195.2), 10: (523.3, 2495.2),
        11: (523.3, 2595.2), 12: (523.3, 2695.2), 13: (523.3, 3395.2), 14: (523.3, 3495.2), 15: (523.3, 3895.2),
        16: (523.3, 3995.2), 17: (523.3, 4095.2), 18: (523.3, 4195.2), 19: (523.3, 4395.2), 20: (523.3, 4495.2),
        21: (523.3, 4795.2), 22: (523.3, 4995.2), 23: (523.3, 5695.2), 24: (523.3, 5395.2), 25: (523.3, 5495.2),
        26: (523.3, 5595.2), 27: (527.3, 5795.2), 28: (528.3, 5895.2), 29: (529.3, 5995.2), 30: (530.3, 6095.2),
        31: (531.3, 6395.2), 32: (532.3, 6495.2), 33: (533.3, 6695.2), 34: (534.3, 6795.2), 35: (535.3, 6895.2),
        36: (536.3, 7295.2), 37: (537.3, 7495.2), 38: (538.3, 7895.2), 39: (539.3, 7995.2), 40: (530.3, 8305.2),
        41: (530.3, 8505.2), 42: (530.3, 8905.2), 43: (530.3, 9095.2), 44: (530.3, 9205.2), 45: (530.3, 8805.2),
        46: (530.3, 9905.2)}

# the seven contents objj: class, frame-2 item look, what the content holds
CONTENTS = {3: "sytuy_1972", 7: "erytyuj_1978", 10: "hbngvfh_1982", 36: "styrftyuh_2028", 17: "jhjnjm_1847",
            19: "jhjnjm_906", 23: "bcvbnc_2005"}
SPOT_USERS = {3: 5, 7: 13, 10: 23, 36: 71}  # the use item that solves a spot content
# what a spot content says while it waits for its item, where the place can say it plainly
WAITS_FOR = {36: "It has run down and needs winding."}
# where the spot lies on the item's close-up, in its 100 box
SPOT_ON = {6: (50, 64, 14), 14: (30, 50, 16), 24: (50, 56, 14), 72: (84, 66, 10)}


TITLES = {5: "Small brass key", 24: "Envelope", 39: "Note", 44: "Note", 99: "Sealed note", 46: "Plug", 85: "Letter"}


def title(item):
    name = TITLES.get(item, NAMES.get(item, ""))
    return name[0].upper() + name[1:]


def panel_face(o, item):
    w, h = PANEL_W, PANEL_H
    o.append("  rrect %d %d %d %d 28 fill=#000000 alpha=0.4" % (-w / 2 + 8, -h / 2 + 10, w, h))
    o.append("  rrect %d %d %d %d 26 fill=#5b3a22 fill2=#2b1a0e grad=0,%d,0,%d stroke=#e3b341 width=4" % (
        -w / 2, -h / 2, w, h, -h / 2, h / 2))
    o.append("  rrect %d %d %d %d 16 fill=#f6ecd6 fill2=#e0cfa8 grad=0,%d,0,%d stroke=#2b1a0e width=2" % (
        -w / 2 + 20, -h / 2 + 64, w - 40, h - 84, -h / 2 + 64, h / 2 - 20))
    o.append('  text %d %d %d 40 "%s" size=30 color=#f2c46d align=center bold' % (-w / 2 + 60, -h / 2 + 14, w - 160,
                                                                                  title(item) if item else "Nothing here"))


# Items whose close-up draws the combination into the item itself, with no tag under it.
IN_DRAWING = {49}


def clue_lines(item):
    return 0 if item in IN_DRAWING else len(CLUE_SOURCES.get(item, []))


def clue_strip(o, item, frames=None, indent="  "):
    """The combination that the item's close-up gives away, on a paper tag under the item."""
    sources = CLUE_SOURCES.get(item)
    if not sources or item in IN_DRAWING:
        return
    f = " frames=%s" % frames if frames else ""
    lines = len(sources)
    h = 20 + 62 * lines
    y = FACE_BOTTOM - 14 - h
    o.append("%s# the clue: the combination of the rule that consumes item %d (controller/puzzle_rules.cpp)" % (indent, item))
    o.append("%srrect -240 %d 480 %d 10 fill=#fdfaf3 stroke=#8a2c1c width=2%s" % (indent, y, h, f))
    for li, (levels, cycle, targets) in enumerate(sources):
        kind, words = ("digits", HALF_CLUES[item]) if item in HALF_CLUES else clue_words(cycle, targets)
        cy = y + 41 + 62 * li
        centre = 0
        if lines > 1:
            o.append('%stext -232 %d 100 30 "%s" size=18 color=#7a5232 align=left bold%s' % (
                indent, cy - 15, "Room %d" % ((levels[0] - 1) % 25 + 1), f))
            centre = 50
        n = len(words)
        step = min(60, 340 / max(1, n))
        x0 = centre - step * (n - 1) / 2
        if kind == "letters" and step < 40:
            # too many letters for a box each: one word, so that the font spaces them evenly
            o.append('%stext %s %d %s 48 "%s" size=38 color=#8a2c1c align=center bold%s' % (
                indent, fmt(centre - 200), cy - 24, fmt(400), "".join(words), f))
            continue
        for i, w in enumerate(words):
            cx = x0 + i * step
            if kind == "shapes":
                sa = Art()
                shape(sa, w, 0, 0, 19, width=2, frames=frames)
                sa.emit(1, cx, cy, 1, o, indent)
            else:
                o.append('%stext %s %d %s 48 "%s" size=38 color=#8a2c1c align=center bold%s' % (
                    indent, fmt(cx - step / 2), cy - 24, fmt(step), w, f))


def item_zoom(item):
    """Scale and top of the item's close-up, above its clue tag if it has one."""
    lines = clue_lines(item)
    room = FACE_BOTTOM - FACE_TOP - 24 - (0 if not lines else 20 + 62 * lines + 14)
    zoom = min(3.4, room / 100)
    top = FACE_TOP + 12 + (room - zoom * 100) / 2
    return zoom, top


def close_button(o):
    o.append("  place panel.close as=close1 %d %d" % CLOSE_AT)


def panels():
    o = ["# Generated by tools/gen_inventory.py: edit that, not this.",
         "# The close-up panels panel.1 .. panel.46 of the play page, centred on their origin. Each",
         "# shows its item large, and the clue it carries; close1 slides it out again. Seven hold a",
         "# content objj with a solved frame 2 (assets/panels/contents.clip).",
         "",
         "symbol panel.close",
         "  circle 0 0 26 fill=#e3b341 stroke=#120a05 width=2",
         "  line -10 -10 10 10 stroke=#2b1a0e width=5",
         "  line -10 10 10 -10 stroke=#2b1a0e width=5",
         "end"]
    by_panel = {p: i for i, p in CLOSE_UPS.items()}
    for p in range(1, 47):
        o.append("")
        item = by_panel.get(p)
        if item is None:
            o.append("# panel%d belongs to no item and never moves." % p)
            o.append("symbol panel.%d" % p)
            panel_face(o, None)
            close_button(o)
            o.append("end")
            continue
        o.append("# panel%d: the close-up of item %d, %s" % (p, item, NAMES[item]))
        o.append("symbol panel.%d" % p)
        panel_face(o, item)
        if p in CONTENTS:
            o.append("  place panel.content.%d as=objj 0 0 stopped" % p)
        else:
            art = Art()
            OPENED.get(item, ITEMS[item])(art)
            zoom, top = item_zoom(item)
            art.emit(zoom, -50 * zoom, top, ZOOM_WIDTH, o)
            clue_strip(o, item)
        close_button(o)
        o.append("end")
    o.append("")
    return "\n".join(o)


def contents():
    o = ["# Generated by tools/gen_inventory.py: edit that, not this.",
         "# The contents objj of the seven panels with a state: frame 1 unsolved, frame 2 solved. The",
         "# class (clips/panel_contents.cpp) stops each on frame 1 and, on frame 2, changes the look",
         "# of the panel's item in the inventory; the lock contents then offer the level key thing1."]
    by_panel = {p: i for i, p in CLOSE_UPS.items()}
    for p in (3, 7, 10, 36):
        item = by_panel[p]
        o.append("")
        o.append("# panel%d: item %d, %s; item %d (%s) used on spot 3 solves it." % (
            p, item, NAMES[item], SPOT_USERS[p], NAMES[SPOT_USERS[p]]))
        o.append("symbol panel.content.%d class=%s frames=2" % (p, CONTENTS[p]))
        art = Art()
        ITEMS[item](art)
        zoom, oy = item_zoom(item)
        ox = -50 * zoom
        art.emit(zoom, ox, oy, ZOOM_WIDTH, o)
        sx, sy, sr = SPOT_ON[item]
        o.append("  # spot 3, ringed while the content waits for its item")
        o.append("  circle %s %s %s stroke=#e3b341 width=3 alpha=0.8 frames=1" % (fmt(ox + sx * zoom), fmt(oy + sy * zoom),
                                                                                 fmt(sr * zoom + 6)))
        o.append("  place panel.spot as=hitobj3 %s %s scale=%s" % (fmt(ox + sx * zoom), fmt(oy + sy * zoom),
                                                                  fmt((sr * zoom + 6) / 40)))
        clue_strip(o, item, frames="2")
        o.append('  text -240 %d 480 40 "%s" size=22 color=#7a5232 align=center frames=1'
                 % (FACE_BOTTOM - 60, WAITS_FOR.get(p, "Something here needs the right thing.")))
        o.append("end")
    locks = {17: ("puzzle_doorpuz2", 2, "lock"), 19: ("puzzle_doorpuz4", 3, "lock"), 23: ("puzzle_doorpuz5", 3, "objj")}
    for p in (17, 19, 23):
        item = by_panel[p]
        lock, stage, lock_name = locks[p]
        o.append("")
        o.append("# panel%d: item %d, %s; its dial lock opens it, and the level key lies inside." % (p, item, NAMES[item]))
        o.append("symbol panel.content.%d class=%s frames=2" % (p, CONTENTS[p]))
        art = Art()
        ITEMS[item](art)
        if p == 23:
            zoom = 1.9
            ox, oy = -250, 30
            o.append("  place %s as=%s -220 -176" % (lock, lock_name))
            key_at = (30, 110)
        else:
            zoom = 2.5
            ox, oy = -290, -150
            if p == 17:
                # the strongbox is chained to its lock: a staple on its side, links across to the lock
                o.append("  rect -72 -10 14 26 fill=#55606b stroke=#2b2118 width=3")
                for i, x in enumerate(range(-66, 0, 12)):
                    if i % 2:
                        o.append("  rect %d 0 14 6 fill=#8a96a3 stroke=#2b2118 width=2" % x)
                    else:
                        o.append("  ellipse %d -4 16 14 stroke=#2b2118 width=5" % x)
                        o.append("  ellipse %d -4 16 14 stroke=#c9ced6 width=2" % x)
            o.append("  place %s as=%s -20 -150" % (lock, lock_name))
            key_at = (-250, 110)
        # the item's own two looks, shut on frame 1 and open on frame 2
        art.emit(zoom, ox, oy, ZOOM_WIDTH, o)
        o.append("  place key_look as=thing1 %d %d scale=1.8 goto=%d frames=2" % (key_at[0], key_at[1], stage))
        o.append("end")
    o.append("")
    o.append("# Spot 3 of a spot content: a touch area, seen only through the ring drawn under it.")
    o.append("symbol panel.spot")
    o.append("  circle 0 0 40 fill=#ffffff alpha=0")
    o.append("end")
    o.append("")
    return "\n".join(o)


def item_table():
    spots = {}
    for r in catalogues()["useRules"]:
        for i in r["items"]:
            spots.setdefault(i, []).append(r["spot"])
    assert spots, "no use rule in the catalogues"
    o = ["# Items", "",
         "Generated by tools/gen_inventory.py: edit that, not this. What each of the 100 items is, so that",
         "a room shows the same thing lying in it as the inventory shows once it is picked up. Its",
         "drawing is the symbol `item.N` (assets/items), 66 x 57 like a slot: the inventory places it",
         "inside `obj<N>`, a room places it as its pickable `thing<N>` (stopped; the level key at",
         "`goto=STAGE`, or the room places `key_look`). Use items are used on the spots listed; close-up",
         "items open their panel (assets/panels), whose clue the generator draws from the item's",
         "combination rule.", "",
         "| item | what it is | kind | used on / opens | looks |", "|---|---|---|---|---|"]
    for i in range(1, 101):
        if i in CLOSE_UPS:
            kind, use = "close-up", "`panel%d`" % CLOSE_UPS[i]
            if i in CLUE_SOURCES:
                use += "; clue of level " + ", ".join(str(l) for src in CLUE_SOURCES[i] for l in src[0])
            if i in LOCK_CLUES:
                use += "; carries the combination of the dial lock that needs it"
        elif i in spots:
            kind, use = "use", "spot " + ", ".join(str(v) for v in sorted(set(spots[i])))
        else:
            kind, use = "not used", "-"
        looks = LOOK_NOTES.get(i, "")
        o.append("| %d | %s | %s | %s | %s |" % (i, NAMES[i], kind, use, looks))
    o.append("")
    return "\n".join(o)


def main():
    read_rules()
    assert sorted(ITEMS) == list(range(1, 101)), "every item needs a drawing"
    with open(out("assets", "inventory.clip"), "w") as fh:
        fh.write(inventory())
    for first in (1, 26, 51, 76):
        with open(out("assets", "items", "items_%d-%d.clip" % (first, first + 24)), "w") as fh:
            fh.write(items_file(first, first + 24))
    with open(out("assets", "panels", "panels.clip"), "w") as fh:
        fh.write(panels())
    with open(out("assets", "panels", "contents.clip"), "w") as fh:
        fh.write(contents())
    with open(out("assets", "items.md"), "w") as fh:
        fh.write(item_table())


if __name__ == "__main__":
    main()
