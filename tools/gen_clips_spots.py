#!/usr/bin/env python3
"""Writes the drawn symbols of the spot clips and the dial containers.

    python3 tools/gen_clips_spots.py [--out DIR] [--catalogues FILE | --doors PATH]

Reads the spot-clip and container catalogues from the game's catalogues (clipgen.py: `doors
--dump-catalogues`: class, spot or arming call, frames, children, reward) and writes
  assets/clips/spots/spot_clips.clip          one symbol per spot-clip class, and their parts
  assets/clips/containers/containers.clip     one symbol per dial-container class, and parts
  assets/clips/containers/dials.clip          the three dial looks, 26 frames each
  tests/fixtures/clips_spots/host.clip        the test host: a controller with its inventory
The class binding, the frames, the named children and the frames they live on come from the
catalogues; the look (palette, mechanism, dial look) is chosen here. The output is committed:
run this again after a change of a catalogue row.
"""
import math
import os
import re
from clipgen import PALETTES, catalogues, fmt, mix, out


PAPER = "#fdfaf3"
INK = "#2b2118"
# The dial colour set of assets/README.md, with two more for the 7- and 8-frame cycles.
SHAPE_COLOURS = ["#d9443a", "#3a6fd9", "#e8c23a", "#3aa35a", "#8a4fc7", "#e8843a", "#2aa6a6", "#d94a8a"]
TOKEN_COLOURS = ["#d9443a", "#3a6fd9", "#e8c23a", "#3aa35a", "#8a4fc7", "#e8843a"]


class Pal:
    def __init__(self, stage):
        self.stage = stage
        self.wall, self.surface, self.accent, self.shadow, self.line = PALETTES[stage]
        self.dark = stage == 4
        self.light = mix(self.surface, "#ffffff", 0.35)
        self.deep = mix(self.shadow, "#000000", 0.35)
        self.metal = "#a9b3bd" if not self.dark else "#6d7690"
        self.metal2 = "#6d7a87" if not self.dark else "#3b4160"


# --- the catalogues, as the game dumps them ------------------------------------------------------

def read_spots():
    cat = catalogues()["spotClips"]
    rows = []
    for c in cat["rows"]:
        if c["className"] == cat["exitDoorClass"]:
            continue
        rows.append(dict(cls=c["className"], spot=c["spot"], placed=c["placedAs"], done=c["doneFrame"],
                         item1=c["frame1Item"], item_first=c["itemFirst"], reward=c["reward"]["item"],
                         deferred=c["reward"]["deferred"], effect=c["effect"], target=c["target"],
                         level=c["level"]))
    assert len(rows) == 49, len(rows)
    return rows


FAMILY_STAGE = {"puzlefun": 1, "puzlefun1": 1, "puzlefun2": 2, "puzlefun3": 2,
                "puzlefun5": 3, "puzlefun6": 3, "puzlefun8": 4, "puzlefun9": 4}


def read_containers():
    rows = []
    for c in catalogues()["containers"]:
        if c["placedAs"] not in ("cup", "cupk"):
            continue
        r = dict(placed=c["placedAs"], cls=c["className"], arm=c["arm"], dials=c["dials"], reward=c["reward"],
                 levels=list(c["levels"]), play_on=c["playOnTo"],
                 end_action=None if c["endAction"] == "None" else c["endAction"], children=c["children"])
        r["stage"] = FAMILY_STAGE[r["arm"]]
        rows.append(r)
    assert len(rows) == 68, len(rows)
    return rows


# --- shared parts ----------------------------------------------------------------------------

def item_art(item):
    """The inventory's drawing of an item (assets/items): a room shows the same one."""
    return "item.%d" % item


def place_item(item, name, x, y, stage, frames=None, scale=None):
    opts = []
    if scale:
        opts.append("scale=%s" % fmt(scale))
    if frames:
        opts.append("frames=%s" % frames)
    # an item drawing with states (a box shut and open) shows its first until code moves it
    opts.append("goto=%d" % stage if item == 1 else "stopped")
    as_ = " as=%s" % name if name else ""
    return "  place %s%s %s %s %s" % (item_art(item), as_, fmt(x), fmt(y), " ".join(opts))


def span(a, b, total):
    """frames=A-B for the loader, written short."""
    if a == b:
        return "%d" % a
    if b == total:
        return "%d-" % a
    return "%d-%d" % (a, b)


# --- spot clips --------------------------------------------------------------------------------
# Every played spot clip is a 240 x 240 piece of furniture with one moving part: the frames from 2
# to the done frame move it (key lines), the done frame shows it open with the reward in it. The
# spot is the lock, slot or socket where the player uses the item; it stays on every frame.

def spot_part_symbols(stage):
    p = Pal(stage)
    s = stage
    o = []
    a = o.append
    # locks and slots: the spots
    a("symbol spot.part.keyhole.%d" % s)
    a("  rrect 0 0 36 50 8 fill=%s stroke=%s width=2" % (p.accent, p.line))
    a("  circle 18 18 6 fill=%s" % p.line)
    a("  poly 15 20 21 20 23 38 13 38 fill=%s" % p.line)
    a("end")
    a("symbol spot.part.slot.%d" % s)
    a("  rrect 0 0 54 40 6 fill=%s stroke=%s width=2" % (p.metal, p.line))
    a("  rrect 10 16 34 8 3 fill=%s" % p.line)
    a("  line 6 34 48 34 stroke=%s width=1 alpha=0.5" % p.shadow)
    a("end")
    a("symbol spot.part.socket.%d" % s)
    a("  circle 22 22 22 fill=%s stroke=%s width=2" % (p.metal, p.line))
    a("  circle 22 22 13 fill=%s stroke=%s width=2" % (p.deep, p.line))
    a("  circle 22 22 4 fill=%s" % p.accent)
    a("end")
    a("symbol spot.part.soil.%d" % s)
    a("  ellipse 0 0 110 26 fill=#6b4a2c stroke=%s width=2" % p.line)
    a("  ellipse 30 6 50 10 fill=#4a321d alpha=0.8")
    a("end")
    # a drawer: the front and the tray seen from above (drawn upwards from its origin)
    a("symbol spot.part.drawerfront.%d" % s)
    a("  rrect 0 0 180 50 6 fill=%s stroke=%s width=3" % (p.light, p.line))
    a("  rrect 70 18 40 12 5 fill=%s stroke=%s width=2" % (p.accent, p.line))
    a("end")
    a("symbol spot.part.tray.%d" % s)
    a("  rect 0 -60 180 60 fill=%s stroke=%s width=2" % (p.deep, p.line))
    a("  rect 8 -52 164 52 fill=%s" % mix(p.deep, p.surface, 0.35))
    a("end")
    # a chest lid: its front face hangs down from the hinge
    a("symbol spot.part.lid.%d" % s)
    a("  path \"M -100 30 L -100 4 Q -100 -14 -80 -14 L 80 -14 Q 100 -14 100 4 L 100 30 Z\" fill=%s stroke=%s width=3" % (p.surface, p.line))
    a("  rect -100 18 200 12 fill=%s stroke=%s width=2" % (p.accent, p.line))
    a("  line -70 -10 -70 30 stroke=%s width=1 alpha=0.5" % p.shadow)
    a("  line 70 -10 70 30 stroke=%s width=1 alpha=0.5" % p.shadow)
    a("end")
    # a sliding panel
    a("symbol spot.part.panel.%d" % s)
    a("  rect 0 0 180 150 fill=%s stroke=%s width=3" % (p.light, p.line))
    for y in (30, 60, 90, 120):
        a("  line 8 %d 172 %d stroke=%s width=1 alpha=0.5" % (y, y, p.shadow))
    a("  rrect 150 62 14 26 5 fill=%s stroke=%s width=2" % (p.accent, p.line))
    a("end")
    # a cupboard door leaf, hinged at its left edge
    a("symbol spot.part.leaf.%d" % s)
    a("  rect 0 0 160 180 fill=%s stroke=%s width=3" % (p.surface, p.line))
    a("  rect 16 16 128 64 fill=%s alpha=0.6 stroke=%s width=1" % (p.light, p.shadow))
    a("  rect 16 96 128 68 fill=%s alpha=0.6 stroke=%s width=1" % (p.light, p.shadow))
    a("  circle 144 90 7 fill=%s stroke=%s width=2" % (p.accent, p.line))
    a("end")
    # a safe: its door and the wheel on it
    a("symbol spot.part.safedoor.%d" % s)
    a("  rrect 0 0 150 160 10 fill=%s fill2=%s grad=0,0,150,160 stroke=%s width=3" % (p.metal, p.metal2, p.line))
    a("  rrect 12 12 126 136 8 stroke=%s width=1 alpha=0.6" % p.line)
    a("  rect 140 30 14 24 fill=%s stroke=%s width=2" % (p.metal2, p.line))
    a("  rect 140 106 14 24 fill=%s stroke=%s width=2" % (p.metal2, p.line))
    a("end")
    a("symbol spot.part.wheel.%d" % s)
    a("  circle 0 0 30 stroke=%s width=5" % p.line)
    a("  circle 0 0 30 stroke=%s width=3" % p.accent)
    for k in range(3):
        ang = math.radians(k * 60)
        a("  line %s %s %s %s stroke=%s width=4" % (fmt(-30 * math.cos(ang)), fmt(-30 * math.sin(ang)),
                                                    fmt(30 * math.cos(ang)), fmt(30 * math.sin(ang)), p.line))
    a("  circle 0 0 8 fill=%s stroke=%s width=2" % (p.accent, p.line))
    a("end")
    # a roller shutter, hanging from its top
    a("symbol spot.part.shutter.%d" % s)
    a("  rect 0 0 170 150 fill=%s stroke=%s width=3" % (p.metal, p.line))
    for y in range(15, 150, 15):
        a("  line 4 %d 166 %d stroke=%s width=2 alpha=0.6" % (y, y, p.metal2))
    a("  rrect 70 136 30 10 4 fill=%s stroke=%s width=2" % (p.accent, p.line))
    a("end")
    # a plant that grows from its pot (drawn upwards from its origin)
    a("symbol spot.part.plant.%d" % s)
    a("  path \"M 0 0 Q -6 -60 2 -120\" stroke=#2f8c4c width=6")
    a("  ellipse -52 -62 50 22 fill=#3aa35a stroke=%s width=2" % p.line)
    a("  ellipse 4 -92 50 22 fill=#4bb86a stroke=%s width=2" % p.line)
    a("  ellipse -44 -116 40 18 fill=#3aa35a stroke=%s width=2" % p.line)
    a("end")
    a("symbol spot.part.flower.%d" % s)
    for k in range(6):
        ang = math.radians(k * 60)
        a("  circle %s %s 11 fill=%s stroke=%s width=2" % (fmt(16 * math.cos(ang)), fmt(16 * math.sin(ang)), p.accent, p.line))
    a("  circle 0 0 10 fill=#fff3a8 stroke=%s width=2" % p.line)
    a("end")
    # a ball that rolls down a chute
    a("symbol spot.part.ball.%d" % s)
    a("  circle 0 0 13 fill=%s stroke=%s width=2" % (p.accent, p.line))
    a("  circle -4 -4 4 fill=#ffffff alpha=0.7")
    a("end")
    # a plug on its cable
    a("symbol spot.part.plug.%d" % s)
    a("  line -200 40 -120 50 -60 20 -20 0 stroke=%s width=5" % p.line)
    a("  rrect -24 -12 26 24 5 fill=%s stroke=%s width=2" % (p.light, p.line))
    a("  rect 2 -8 12 4 fill=%s" % p.metal2)
    a("  rect 2 4 12 4 fill=%s" % p.metal2)
    a("end")
    return o


def spot_symbol_name(cls):
    return "spot.%s" % cls


def spot_stage(r, idx):
    """The palette of a spot clip: the stage of its level where the rules tie it, else the stage
    whose items its spot takes."""
    if r["level"]:
        return (r["level"] - 1) // 25 + 1
    return {2: 1 + idx % 2, 3: 1, 11: 3, 12: 3, 22: 4, 23: 2, 33: 4}[r["spot"]]


def mech_for(r, idx):
    d = r["done"]
    if r["cls"] == "hjnmhj_893":
        return "lamp"
    if d <= 3:
        return "panel"
    if d >= 14:
        return ["safe", "gumball"][idx % 2]
    return ["drawer", "chest", "panel", "cupboard", "plant", "shutter", "safe", "gumball"][idx % 8]


def keyed(name, sym, x, y, keys, frames=None, extra=""):
    """A place with its key lines: keys = [(frame, {x:, y:, scale:, rot:, alpha:})]."""
    opts = (" frames=%s" % frames if frames else "") + (" " + extra if extra else "")
    as_ = " as=%s" % name if name else ""
    out = ["  place %s%s %s %s%s" % (sym, as_, fmt(x), fmt(y), opts)]
    for f, v in keys:
        parts = ["key %d" % f]
        for k in ("x", "y", "scale", "rot", "alpha"):
            if k in v:
                val = v[k]
                parts.append("%s=%s" % (k, ",".join(fmt(t) for t in val) if isinstance(val, tuple) else fmt(val)))
        out.append("    " + " ".join(parts))
    return out


def played_spot(r, idx):
    st = spot_stage(r, idx)
    p = Pal(st)
    s = st
    d = r["done"]
    mech = mech_for(r, idx)
    spot = "hitobj%d" % r["spot"]
    o = []
    a = o.append
    a("# %s: spot %d, placed as %s; a rule plays it from frame 2, frame %d is its done frame (%s)%s." % (
        r["cls"], r["spot"], r["placed"], d, mech,
        ", offering item %d" % r["reward"] if r["reward"] else ""))
    a("symbol %s class=%s frames=%d" % (spot_symbol_name(r["cls"]), r["cls"], d))
    mid = max(2, (d + 1) // 2)
    reward_at = None  # top-left of the reward token, its scale
    spot_line = None

    def spot_at(kind, x, y):
        return "  place spot.part.%s.%d as=%s %s %s" % (kind, s, spot, fmt(x), fmt(y))

    if mech == "drawer":
        a("  rect 0 28 240 16 fill=%s stroke=%s width=3" % (p.surface, p.line))
        a("  rrect 10 44 220 176 4 fill=%s stroke=%s width=3" % (p.surface, p.line))
        a("  rect 22 226 18 14 fill=%s stroke=%s width=2" % (p.shadow, p.line))
        a("  rect 200 226 18 14 fill=%s stroke=%s width=2" % (p.shadow, p.line))
        a("  rect 30 120 180 50 fill=%s stroke=%s width=2" % (p.deep, p.line))
        a("  rrect 30 180 180 30 4 fill=%s alpha=0.6 stroke=%s width=1" % (p.light, p.shadow))
        o += keyed("", "spot.part.tray.%d" % s, 30, 120, [(1, {"scale": (1, 0.02)}), (d, {"y": 176, "scale": (1, 0.93)})])
        o += keyed("", "spot.part.drawerfront.%d" % s, 30, 120, [(1, {}), (d, {"x": 24, "y": 176, "scale": (1.07, 1.07)})])
        spot_line = spot_at("keyhole", 186, 58)
        reward_at = (96, 116, 0.75)
    elif mech == "chest":
        a("  rrect 20 110 200 110 6 fill=%s stroke=%s width=3" % (p.surface, p.line))
        a("  rect 20 150 200 10 fill=%s alpha=0.6" % p.shadow)
        a("  rect 40 110 14 110 fill=%s stroke=%s width=2" % (p.accent, p.line))
        a("  rect 186 110 14 110 fill=%s stroke=%s width=2" % (p.accent, p.line))
        a("  rect 26 96 188 18 fill=%s stroke=%s width=2" % (p.deep, p.line))
        o += keyed("", "spot.part.lid.%d" % s, 120, 84, [(1, {}), (d, {"scale": (1, -1.1)})])
        spot_line = spot_at("keyhole", 102, 124)
        reward_at = (94, 70, 0.8)
    elif mech == "panel":
        a("  rect 0 0 240 190 fill=%s stroke=%s width=3" % (p.surface, p.line))
        a("  rect 30 20 180 150 fill=%s stroke=%s width=2" % (p.deep, p.line))
        a("  rect 30 130 180 8 fill=%s" % p.shadow)
        a("  rect 210 20 30 150 fill=%s stroke=%s width=2" % (p.surface, p.line))
        keys = [(1, {})]
        if d > 2:
            keys.append((d, {"x": 196, "scale": (0.1, 1)}))
        else:
            keys = [(1, {}), (2, {"x": 196, "scale": (0.1, 1)})]
        o += keyed("", "spot.part.panel.%d" % s, 30, 20, keys)
        a("  rect 206 14 34 162 fill=%s stroke=%s width=2" % (p.surface, p.line))
        spot_line = spot_at("slot", 93, 196)
        reward_at = (90, 80, 0.8)
    elif mech == "cupboard":
        a("  rect 20 20 180 200 fill=%s stroke=%s width=3" % (p.shadow, p.line))
        a("  rect 30 30 160 180 fill=%s" % p.deep)
        a("  rect 30 120 160 8 fill=%s stroke=%s width=1" % (p.surface, p.line))
        a("  rect 200 70 30 90 fill=%s stroke=%s width=2" % (p.surface, p.line))
        o += keyed("", "spot.part.leaf.%d" % s, 30, 30, [(1, {}), (d, {"scale": (-0.28, 1)})])
        spot_line = spot_at("keyhole", 197, 90)
        reward_at = (82, 62, 0.85)
    elif mech == "plant":
        a("  poly 60 150 180 150 166 232 74 232 fill=%s stroke=%s width=3" % (p.accent, p.line))
        a("  rect 52 140 136 16 fill=%s stroke=%s width=2" % (mix(p.accent, p.shadow, 0.3), p.line))
        o += keyed("", "spot.part.plant.%d" % s, 122, 146, [(1, {"scale": (0.3, 0.05)}), (d, {"scale": (1, 1)})])
        o += keyed("", "spot.part.flower.%d" % s, 124, 26, [(max(1, d - 1), {"scale": (0.2, 0.2)}), (d, {"scale": (1, 1)})],
                   frames=span(max(1, d - 1), d, d))
        spot_line = spot_at("soil", 65, 131)
        reward_at = (134, 40, 0.75)
    elif mech == "shutter":
        a("  rect 10 10 220 190 fill=%s stroke=%s width=3" % (p.surface, p.line))
        a("  rect 35 30 170 150 fill=%s stroke=%s width=2" % (p.deep, p.line))
        a("  rect 35 150 170 10 fill=%s" % p.shadow)
        o += keyed("", "spot.part.shutter.%d" % s, 35, 30, [(1, {}), (d, {"scale": (1, 0.1)})])
        a("  rect 28 18 184 16 fill=%s stroke=%s width=2" % (p.shadow, p.line))
        spot_line = spot_at("socket", 98, 194)
        reward_at = (92, 96, 0.8)
    elif mech == "safe":
        a("  rrect 10 20 220 210 12 fill=%s stroke=%s width=3" % (p.metal2, p.line))
        # the opening rounded like its door, so that no corner shows behind the door
        a("  rrect 30 40 150 160 10 fill=%s stroke=%s width=2" % (p.deep, p.line))
        a("  rect 30 120 150 6 fill=%s" % p.metal2)
        o += keyed("", "spot.part.safedoor.%d" % s, 30, 40, [(mid, {}), (d, {"scale": (-0.3, 1)})])
        o += keyed("", "spot.part.wheel.%d" % s, 105, 120,
                   [(1, {}), (mid, {"rot": 360}), (min(mid + 1, d), {"alpha": 0})] if mid < d else [(1, {}), (d, {"alpha": 0})])
        a("  rrect 188 50 34 150 6 fill=%s stroke=%s width=2" % (p.metal, p.line))
        spot_line = spot_at("keyhole", 187, 96)
        reward_at = (72, 60, 0.8)
    elif mech == "gumball":
        a("  rect 95 140 50 80 fill=%s stroke=%s width=3" % (p.accent, p.line))
        a("  rrect 60 200 120 34 6 fill=%s stroke=%s width=3" % (p.surface, p.line))
        a("  circle 120 78 66 fill=#ffffff alpha=0.6 stroke=%s width=3" % p.line)
        for k, (bx, by) in enumerate(((96, 96), (130, 110), (150, 82), (104, 62), (136, 52), (84, 120), (120, 130))):
            a("  circle %d %d 11 fill=%s stroke=%s width=1" % (bx, by, SHAPE_COLOURS[k % 6], p.line))
        a("  path \"M 145 150 Q 210 160 200 214 L 176 214 Q 184 176 145 172 Z\" fill=%s stroke=%s width=2" % (p.metal, p.line))
        a("  rrect 176 206 50 24 6 fill=%s stroke=%s width=2" % (p.deep, p.line))
        q = max(2, d - 1)
        path = [(1, {"x": 120, "y": 140}), (max(2, q // 3), {"x": 120, "y": 150})]
        if q > 3:
            path += [(max(3, 2 * q // 3), {"x": 176, "y": 170})]
        path += [(q, {"x": 201, "y": 216})]
        path = [k for i, k in enumerate(path) if i == 0 or k[0] > path[i - 1][0]]
        # the ball becomes the reward in the tray; with no reward it stays there
        o += keyed("", "spot.part.ball.%d" % s, 120, 140, path, frames=span(1, q if r["reward"] else d, d))
        spot_line = spot_at("slot", 93, 158)
        reward_at = (168, 176, 0.8)
    elif mech == "lamp":
        a("  rrect 150 150 70 80 8 fill=%s stroke=%s width=3" % (p.light, p.line))
        a("  line 120 20 120 70 stroke=%s width=3" % p.line)
        a("  poly 86 70 154 70 170 110 70 110 fill=%s stroke=%s width=3" % (p.accent, p.line))
        a("  circle 120 124 16 fill=#fff3a8 stroke=%s width=2" % p.line)
        a("  line 120 20 40 20 40 140 stroke=%s width=3" % p.line)
        o += keyed("", "spot.part.glow", 120, 124, [(d, {})], frames=span(d, d, d))
        spot_line = spot_at("socket", 163, 168)
        # the plug on its cable comes in from the left and goes into the socket (185, 190)
        o += keyed("", "spot.part.plug.%d" % s, 80, 205, [(1, {}), (d, {"x": 171, "y": 190})])
    a(spot_line)
    if r["item1"]:
        # lies on the furniture from the start; it stays if the clip is used first
        a(place_item(r["item1"], "thing%d" % r["item1"], 4, -30, st, scale=0.8))
    if r["reward"]:
        x, y, sc = reward_at
        a(place_item(r["reward"], "thing%d" % r["reward"], x, y, st, frames=span(d, d, d), scale=sc))
    a("end")
    return o


SOCKET_COLOURS = {4: "#d9443a", 5: "#3aa35a", 6: "#3a6fd9"}


def socket_spot(r):
    spot = r["spot"]
    o = []
    a = o.append
    if spot in (24, 25, 26, 27):
        st, item = 4, spot + 70  # items 94 .. 97 fill spots 24 .. 27
        p = Pal(st)
        a("# %s: socket %s of the dial container jmnmk_128, spot %d; item %d used on it shows on frame 2." % (
            r["cls"], r["placed"], spot, item))
        a("symbol %s class=%s frames=2" % (spot_symbol_name(r["cls"]), r["cls"]))
        a("  rrect 0 0 70 70 10 fill=%s stroke=%s width=2" % (p.metal2, p.line))
        a("  rrect 8 8 54 54 8 fill=%s stroke=%s width=2" % (p.deep, p.line))
        # the suit of the chip that belongs here, faint, as the clue on the empty socket
        a("  text 8 12 54 40 \"%s\" size=30 color=%s66 align=center" % ("\u2660\u2665\u2666\u2663"[spot - 24], p.accent))
        a("  text 0 52 70 18 \"%d\" size=14 color=%s align=center bold" % (spot - 23, p.accent))
        a("  place spot.socket.hole as=hitobj%d 8 8 frames=1" % spot)
        a(place_item(item, "", 4, 8, st, frames="2", scale=0.95))
        a("end")
        return o
    # The room's own sockets take the three gems (items 29, 30, 31 on spots 4, 5, 6), those in a
    # socket holder the three push buttons (items 80, 81, 82): frame 2 shows that item, placed.
    gem = r["placed"].startswith("ct")
    st = 2 if gem else 3
    p = Pal(st)
    c = SOCKET_COLOURS[spot]
    item = spot + 25 if gem else spot + 76
    a("# %s: socket %s, spot %d; frame 1 empty, frame 2 with item %d in it." % (r["cls"], r["placed"], spot, item))
    a("symbol %s class=%s frames=2" % (spot_symbol_name(r["cls"]), r["cls"]))
    if gem:
        a("  circle 35 35 35 fill=%s stroke=%s width=3" % (p.metal, p.line))
        a("  circle 35 35 25 fill=%s stroke=%s width=2" % (p.deep, p.line))
        a("  poly 35 17 50 32 35 53 20 32 stroke=%s width=2 alpha=0.7 frames=1" % c)
        a("  place spot.socket.round as=hitobj%d 11 11 frames=1" % spot)
        a("  circle 35 35 44 fill=%s alpha=0.2 frames=2" % c)
        a(place_item(item, "", 2, 7, st, frames="2"))
    else:
        a("  rrect 0 0 70 90 8 fill=%s stroke=%s width=3" % (p.metal, p.line))
        a("  rrect 8 14 54 62 6 fill=%s stroke=%s width=2" % (p.deep, p.line))
        a("  circle 35 45 16 stroke=%s width=2 alpha=0.7 frames=1" % c)
        for y in (6, 84):
            a("  circle 12 %d 2.5 fill=%s" % (y, p.line))
            a("  circle 58 %d 2.5 fill=%s" % (y, p.line))
        a("  place spot.socket.long as=hitobj%d 8 14 frames=1" % spot)
        a(place_item(item, "", 2, 16, st, frames="2"))
    a("end")
    return o


def socket_parts():
    return ["# A lamp's light.", "symbol spot.part.glow", "  circle 0 0 46 fill=#fff3a8 alpha=0.35",
            "  circle 0 0 30 fill=#fff3a8 alpha=0.45", "end",
            "# The touch areas of the empty sockets: the hole itself.",
            "symbol spot.socket.round", "  circle 24 24 24 fill=#ffffff alpha=0", "end",
            "symbol spot.socket.long", "  rrect 0 0 54 62 6 fill=#ffffff alpha=0", "end",
            "symbol spot.socket.hole", "  rrect 0 0 54 54 8 fill=#ffffff alpha=0", "end"]


def spots_file(rows):
    o = ["# Generated by tools/gen_clips_spots.py from clips/spot_clips.cpp: edit those, not this.",
         "# The spot clips. A played spot clip is a piece of furniture whose moving part opens on the",
         "# frames from 2 to its done frame; its spot (the lock, slot or socket where an item is used)",
         "# is on every frame, its reward item only on the done frame. A socket clip shows an empty",
         "# socket with its spot on frame 1 and the placed piece on frame 2.", ""]
    for st in (1, 2, 3, 4):
        o += spot_part_symbols(st)
        o.append("")
    o += socket_parts()
    o.append("")
    for idx, r in enumerate(rows):
        o += played_spot(r, idx) if r["done"] else socket_spot(r)
        o.append("")
    return "\n".join(o)


# --- dial containers ---------------------------------------------------------------------------

# The dial look of each class: digits for 10-frame cycles, letters for 26, shapes for the short
# ones. Where the levels a class can serve turn its dials by different cycles, the look follows
# the levels named after it (every look has 26 frames, so any cycle still shows distinct values).
DIAL_LOOK = {
    # puzlefun: 10 frames but at 18 and 25
    "dsryhtfhj_1339": "digits", "fgfvgcopy6_1386": "digits", "fgfvgcopy_1286": "digits", "hjn_1522": "digits",
    "kjjkmhkjhcopy3_1475": "digits", "vgb_1405": "shapes",  # 18, 25
    # puzlefun1, 3 dials: 10 frames at 8, 13, 16, 22; 4 at 6, 15, 23
    "bgvb_470": "digits", "bgvfhb_1359": "digits", "gfgv_833": "shapes", "ghg_1459": "shapes",
    "jmjm_1419": "shapes",  # 19: 6
    # puzlefun2
    "nhbgj_1327": "shapes", "vxcvnxcvcopy_1048": "shapes",  # 26, 46: 3
    "_8ULKUILIO_1062": "digits", "hjn_1194": "digits", "vxcvnxcvcopy6_1301": "shapes",  # 28: 8
    # puzlefun3: 5 at 31, 35, 38; 26 at 43, 46, 50
    "hjhj_1201": "letters", "jjyhbjn_1099": "shapes", "r67u8s56duyfcopy_1248": "shapes",
    "gbvhng_1054": "letters", "vxcvnxcvcopy4_978": "letters",
    # puzlefun5: 3 at 55, 64; 5 at 58, 60, 66, 70; else 10
    "ghbgh_904": "shapes", "hbgh_762": "shapes", "bgvgfbbhvh_824": "digits", "cpcopy7_934": "shapes",
    "gbf_871": "digits", "ghbjcopy_946": "digits", "hgbnjjyh_921": "digits", "hghj_718": "digits",
    "hjnhbg_732": "digits", "jhjjk_674": "digits", "jjyhbjncopy_639": "digits", "vxcvnxcvcopy11_1552": "digits",
    "vxcvnxcvcopy15_746": "shapes",  # 66: 5
    # puzlefun6: 3 at 67; 4 at 66; 26 at 51, 58, 59, 69, 74, 75; else 10
    "fuidty8icopy2_727": "shapes", "fgfvgcopy5_751": "digits", "jhycopy4_612": "letters", "gfhcopy_959": "letters",
    "jhycopy2_858": "letters", "nxbvncbvcopy_845": "letters", "ghbnghcopy_697": "letters",
    # puzlefun8: 5 at 82, 83; 26 at 77, 81, 88, 92, 94; else 10
    "cpcopy_104": "digits", "bgvh_532": "digits", "fgfvgcopy6_185": "digits", "hgbhn_345": "shapes",
    "hghnb_214": "digits", "hjncopy4_42": "digits", "hnh_153": "digits", "jmnmk_128": "digits",
    "kjjkmhkjhcopy4_379": "digits", "vxcvnxcvcopy23_431": "digits", "vxcvnxcvcopy29_204": "digits",
    "ghbgbt_452": "letters", "hghcopy5_514": "letters", "nhgbhncopy_169": "letters", "hgcopy8_317": "letters",
    # puzlefun9: 4 at the 3-dial levels; 5 at 87; 26 at 77, 78, 83, 93, 94
    "ghbnghcopy5_141": "shapes", "hgbh_1514": "shapes", "hghn_369": "shapes", "jhgjfvfcopy4_478": "shapes",
    "njhjn_352": "shapes", "nmjhnjm_330": "shapes", "vxcvnxcvcopy33_98": "shapes", "fgfvgcopy11_180": "letters",
    "fgfvgcopy8_497": "letters", "gvfcdgfc_173": "letters", "vxcvnxcvcopy21_506": "letters", "jhjncopy2_405": "letters",
}

DIAL_W, DIAL_H, DIAL_STEP = 60, 80, 68
LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def shape_lines(k, cx, cy, r, frames, line=INK):
    """Filled shape number k (0-based) of the dial set, centred at cx, cy."""
    c = SHAPE_COLOURS[k % 8]
    f = " frames=%s" % frames
    st = " stroke=%s width=2%s" % (line, f)
    kind = k % 8
    if kind == 0:
        return ["  circle %s %s %s fill=%s%s" % (fmt(cx), fmt(cy), fmt(r), c, st)]
    if kind == 1:
        return ["  rect %s %s %s %s fill=%s%s" % (fmt(cx - r * .9), fmt(cy - r * .9), fmt(r * 1.8), fmt(r * 1.8), c, st)]
    if kind == 2:
        return ["  poly %s %s %s %s %s %s fill=%s%s" % (fmt(cx), fmt(cy - r * 1.1), fmt(cx + r * 1.1), fmt(cy + r * .95),
                                                     fmt(cx - r * 1.1), fmt(cy + r * .95), c, st)]
    if kind == 3:
        return ["  poly %s %s %s %s %s %s %s %s fill=%s%s" % (fmt(cx), fmt(cy - r * 1.15), fmt(cx + r * 1.15), fmt(cy), fmt(cx),
                                                           fmt(cy + r * 1.15), fmt(cx - r * 1.15), fmt(cy), c, st)]
    if kind == 4:
        pts = []
        for i in range(10):
            rr = r * 1.15 if i % 2 == 0 else r * 0.5
            ang = math.radians(-90 + i * 36)
            pts += [fmt(cx + rr * math.cos(ang)), fmt(cy + rr * math.sin(ang))]
        return ["  poly %s fill=%s%s" % (" ".join(pts), c, st)]
    if kind == 5:
        w = r * 0.38
        pts = [(-w, -r), (w, -r), (w, -w), (r, -w), (r, w), (w, w), (w, r), (-w, r), (-w, w), (-r, w), (-r, -w), (-w, -w)]
        return ["  poly %s fill=%s%s" % (" ".join("%s %s" % (fmt(cx + x), fmt(cy + y)) for x, y in pts), c, st)]
    if kind == 6:
        pts = []
        for i in range(6):
            ang = math.radians(i * 60)
            pts += [fmt(cx + r * 1.05 * math.cos(ang)), fmt(cy + r * 1.05 * math.sin(ang))]
        return ["  poly %s fill=%s%s" % (" ".join(pts), c, st)]
    # a heart
    return ["  path \"M %s %s C %s %s %s %s %s %s C %s %s %s %s %s %s Z\" fill=%s%s" % (
        fmt(cx), fmt(cy + r), fmt(cx - r * 1.6), fmt(cy - r * 0.2), fmt(cx - r * 0.6), fmt(cy - r * 1.4), fmt(cx), fmt(cy - r * 0.45),
        fmt(cx + r * 0.6), fmt(cy - r * 1.4), fmt(cx + r * 1.6), fmt(cy - r * 0.2), fmt(cx), fmt(cy + r), c, st)]


def dials_file():
    o = ["# Generated by tools/gen_clips_spots.py: edit that, not this.",
         "# The dials of the dial containers. A dial's frame is its value: the puzzle family steps it",
         "# one frame per touch and back to frame 1 after its cycle. Every look has 26 frames whose",
         "# first ones carry the values in order, so that any cycle length shows distinct values;",
         "# the containers place their dials stopped, on frame 1."]

    def face(name):
        return ["", "symbol %s frames=26" % name,
                "  rrect 0 0 60 80 8 fill=%s stroke=%s width=2" % (PAPER, INK),
                "  rrect 4 4 52 12 5 fill=%s alpha=0.08" % INK,
                "  rrect 4 64 52 12 5 fill=%s alpha=0.08" % INK]

    o += face("box.dial.digits")
    o.append("  # 0 .. 9 on frames 1 .. 10; further frames count on (10 .. 25)")
    for f in range(1, 27):
        v = str(f - 1)
        o.append('  text 0 14 60 52 "%s" size=%d color=%s align=center bold frames=%d' % (v, 40 if f <= 10 else 32, INK, f))
    o.append("  line 8 70 52 70 stroke=%s width=2 alpha=0.5" % INK)
    o.append("end")
    o += face("box.dial.letters")
    o.append("  # A .. Z")
    for f in range(1, 27):
        o.append('  text 0 14 60 52 "%s" size=40 color=%s align=center bold frames=%d' % (LETTERS[f - 1], INK, f))
    o.append("  line 8 70 52 70 stroke=%s width=2 alpha=0.5" % INK)
    o.append("end")
    o += face("box.dial.shapes")
    o.append("  # red circle, blue square, yellow triangle, green diamond, purple star, orange cross,")
    o.append("  # teal hexagon, pink heart; from frame 9 on the shapes come again with their number")
    for f in range(1, 27):
        k = f - 1
        if f <= 8:
            o += shape_lines(k, 30, 40, 17, str(f))
        else:
            o += shape_lines(k, 30, 34, 12, str(f))
            o.append('  text 0 50 60 18 "%d" size=14 color=%s align=center bold frames=%d' % (f, INK, f))
    o.append("end")
    return "\n".join(o) + "\n"


# The look of a container: the box below its dial plate.
LOOKS = ["safe", "cabinet", "chest", "locker", "crate"]


def container_parts(stage):
    p = Pal(stage)
    s = stage
    o = []
    a = o.append
    a("symbol box.part.button.%d" % s)
    a("  circle 14 14 14 fill=%s stroke=%s width=2" % (p.metal, p.line))
    a("  circle 14 14 9 fill=#d9443a stroke=%s width=2" % p.line)
    a("end")
    # a scissor lift, standing on its origin: the platform on top
    a("symbol box.part.lift.%d" % s)
    a("  line -30 0 30 -30 -30 -60 30 -90 stroke=%s width=3" % p.line)
    a("  line 30 0 -30 -30 30 -60 -30 -90 stroke=%s width=3" % p.line)
    a("  rect -50 -104 100 14 fill=%s stroke=%s width=2" % (p.accent, p.line))
    a("  rect -40 -4 80 4 fill=%s" % p.line)
    a("end")
    # a mast with a lamp, standing on its origin
    a("symbol box.part.periscope.%d" % s)
    a("  rect -8 -260 16 260 fill=%s stroke=%s width=2" % (p.metal, p.line))
    a("  rrect -26 -290 52 32 8 fill=%s stroke=%s width=2" % (p.accent, p.line))
    a("  circle 14 -274 8 fill=#fff3a8 stroke=%s width=2" % p.line)
    a("  rect -20 -8 40 8 fill=%s stroke=%s width=2" % (p.metal2, p.line))
    a("end")
    return o


def container_symbol(r, idx):
    st = r["stage"]
    p = Pal(st)
    n = r["dials"]
    look = LOOKS[idx % len(LOOKS)]
    dial = "box.dial.%s" % DIAL_LOOK[r["cls"]]
    frames = max(2, r["play_on"])
    cols = n if n <= 6 else (n + 1) // 2
    rows_ = 1 if n <= 6 else 2
    plate_w = cols * DIAL_STEP + 24
    w = max(plate_w + 40, 280)
    plate_x = (w - plate_w) / 2
    plate_h = rows_ * 92 + 12
    top = 0
    box_y = plate_h + 20
    box_h = 190
    h = box_y + box_h
    o = []
    a = o.append
    desc = "item %d" % r["reward"] if r["reward"] else "nothing"
    a("# %s: %s of %s, dials s1 .. s%d (%s); frame 2 opens it%s, offering %s." % (
        r["cls"], r["placed"], r["arm"], n, DIAL_LOOK[r["cls"]],
        " and plays on to frame %d" % r["play_on"] if r["play_on"] else "", desc))
    a("symbol box.%s class=%s frames=%d" % (r["cls"], r["cls"], frames))
    # the body
    body_fill = p.metal2 if look in ("safe", "locker") else p.surface
    a("  rrect 0 %d %d %d 10 fill=%s stroke=%s width=3" % (top, w, h, body_fill, p.line))
    a("  rrect %s %d %d %d 8 fill=%s stroke=%s width=2" % (fmt(plate_x), top + 10, plate_w, plate_h - 4, p.deep, p.line))
    for c in (plate_x + 6, plate_x + plate_w - 6):
        for y in (top + 16, top + plate_h):
            a("  circle %s %d 3 fill=%s" % (fmt(c), y, p.accent))
    # the compartment: dark inside, the door closed on frame 1 and open from frame 2
    cx, cy, cw, ch = 30, box_y, w - 60, box_h - 30
    a("  rect %d %d %d %d fill=%s stroke=%s width=2" % (cx, cy, cw, ch, p.deep, p.line))
    a("  rect %d %d %d 8 fill=%s frames=2-" % (cx, cy + ch - 30, cw, p.shadow))
    door_fill = p.metal if look in ("safe", "locker") else p.light
    a("  rect %d %d %d %d fill=%s stroke=%s width=3 frames=1" % (cx, cy, cw, ch, door_fill, p.line))
    if look == "safe":
        a("  circle %d %d 24 stroke=%s width=5 frames=1" % (cx + cw / 2, cy + ch / 2, p.line))
        a("  line %d %d %d %d stroke=%s width=4 frames=1" % (cx + cw / 2 - 24, cy + ch / 2, cx + cw / 2 + 24, cy + ch / 2, p.line))
        a("  line %d %d %d %d stroke=%s width=4 frames=1" % (cx + cw / 2, cy + ch / 2 - 24, cx + cw / 2, cy + ch / 2 + 24, p.line))
    elif look == "locker":
        for k in range(5):
            a("  line %d %d %d %d stroke=%s width=2 frames=1" % (cx + 20, cy + 20 + k * 10, cx + 80, cy + 20 + k * 10, p.line))
        a("  rrect %d %d 12 40 4 fill=%s stroke=%s width=2 frames=1" % (cx + cw - 30, cy + ch / 2 - 20, p.accent, p.line))
    elif look == "chest":
        a("  rect %d %d %d 12 fill=%s stroke=%s width=2 frames=1" % (cx, cy + 24, cw, p.accent, p.line))
        a("  rect %d %d %d 12 fill=%s stroke=%s width=2 frames=1" % (cx, cy + ch - 36, cw, p.accent, p.line))
        a("  rrect %d %d 30 36 6 fill=%s stroke=%s width=2 frames=1" % (cx + cw / 2 - 15, cy + ch / 2 - 18, p.accent, p.line))
    elif look == "crate":
        # a plank door: boards, two battens and one brace between them, nailed, with a pull ring
        for k in range(1, 4):
            a("  line %d %d %d %d stroke=%s width=1 alpha=0.5 frames=1" % (cx + k * cw / 4, cy, cx + k * cw / 4, cy + ch, p.shadow))
        a("  rect %d %d %d 16 fill=%s stroke=%s width=2 frames=1" % (cx + 6, cy + 14, cw - 12, p.surface, p.line))
        a("  rect %d %d %d 16 fill=%s stroke=%s width=2 frames=1" % (cx + 6, cy + ch - 30, cw - 12, p.surface, p.line))
        a("  poly %d %d %d %d %d %d %d %d fill=%s stroke=%s width=2 frames=1" % (
            cx + 10, cy + ch - 30, cx + 34, cy + ch - 30, cx + cw - 10, cy + 30, cx + cw - 34, cy + 30, p.surface, p.line))
        for nx in (cx + 14, cx + cw - 14):
            for ny in (cy + 22, cy + ch - 22):
                a("  circle %d %d 3 fill=%s frames=1" % (nx, ny, p.line))
        a("  circle %d %d 11 stroke=%s width=4 frames=1" % (cx + cw - 24, cy + ch / 2, p.accent))
        a("  circle %d %d 4 fill=%s stroke=%s width=1 frames=1" % (cx + cw - 24, cy + ch / 2 - 11, p.accent, p.line))
    else:
        a("  rect %d %d %d %d stroke=%s width=1 alpha=0.6 frames=1" % (cx + 14, cy + 14, cw - 28, ch - 28, p.shadow))
        a("  circle %d %d 9 fill=%s stroke=%s width=2 frames=1" % (cx + cw - 22, cy + ch / 2, p.accent, p.line))
    # frame 2 on: the door stands open to the left, seen edge on
    a("  poly %d %d %d %d %d %d %d %d fill=%s stroke=%s width=3 frames=2-" % (
        cx, cy, cx - 26, cy - 14, cx - 26, cy + ch + 14, cx, cy + ch, door_fill, p.line))
    a("  rect %d %d %d 12 fill=%s stroke=%s width=2" % (0, h - 12, w, p.shadow, p.line))
    # the dials, on every frame: they keep their values when the box opens
    for k in range(n):
        row, col = divmod(k, cols)
        dx = plate_x + 12 + col * DIAL_STEP + (DIAL_STEP - DIAL_W) / 2
        dy = top + 16 + row * 92
        a("  place %s as=s%d %s %s stopped" % (dial, k + 1, fmt(dx), fmt(dy)))
    # further children
    kids = r["children"].split()
    if kids == ["hitpla"]:
        # the spot clip of spot 11 that item 61 opens, standing beside the box
        a("  place spot.gfvg_669 as=hitpla %d %d scale=0.5" % (w + 6, h - 122))
    elif kids[:1] == ["ss1"]:
        names = {"ss1": "sgfrujh_132", "ss2": "eyhrtfijuk_131", "ss3": "esyrftjutyki_129", "ss4": "dyhrtfkji_133"}
        for k, name in enumerate(kids):
            a("  place spot.%s as=%s %d %d scale=0.55" % (names[name], name, cx + 12 + k * 46, cy + 8))
    elif kids == ["zs"]:
        a("  place box.part.button.%d as=zs %d %d" % (st, w - 34, box_y + 4))
    # what lies inside
    big = 1.4  # the reward drawn large enough to see at a glance once the box opens
    inside_x, inside_y = cx + cw / 2 - 33 * big, cy + ch - 30 - 56 * big
    if r["play_on"] and r["end_action"] is None:
        to = r["play_on"]
        # a lift rises on the floor of the open box and brings the key up to the door's height
        floor = cy + ch - 30
        o += keyed("", "box.part.lift.%d" % st, cx + cw / 2, floor, [(3, {"scale": (1, 0.12)}), (to, {"scale": (1, 1)})],
                   frames=span(3, to, frames))
        lift_top = lambda t: floor - 104 * t - 44
        kx = cx + cw / 2 - 33
        o += keyed("", item_art(1), kx, lift_top(0.12), [(3, {}), (to - 1, {"y": lift_top(0.12 + 0.88 * (to - 4) / (to - 3))})],
                   frames=span(3, to - 1, frames), extra="goto=%d" % st)
        a(place_item(1, "thing1", kx, lift_top(1), st, frames=span(to, to, frames)))
    elif r["play_on"]:
        to = r["play_on"]
        # a mast with a lamp rises beside the box and lights up over the room's hitpla
        o += keyed("", "box.part.periscope.%d" % st, w + 30, h - 4, [(3, {"scale": (1, 0.08)}), (to, {"scale": (1, 1)})],
                   frames=span(3, to, frames))
        o += keyed("", "spot.part.glow", w + 44, h - 278, [(to, {})], frames=span(to, to, frames))
    elif r["reward"]:
        a(place_item(r["reward"], "thing%d" % r["reward"], inside_x, inside_y, st, frames=span(2, 2, frames), scale=big))
    a("end")
    return o


def containers_file(rows):
    o = ["# Generated by tools/gen_clips_spots.py from clips/containers.cpp: edit those, not this.",
         "# The dial containers. A plate of dials s1 .. sN sits over a box whose door is shut on frame 1",
         "# and open from frame 2, the done frame, showing the reward item inside. The dials are on",
         "# every frame, placed stopped on frame 1.", ""]
    for st in (1, 2, 3, 4):
        o += container_parts(st)
        o.append("")
    for idx, r in enumerate(rows):
        o += container_symbol(r, idx)
        o.append("")
    return "\n".join(o)


# --- the test host ------------------------------------------------------------------------------

def host_file():
    o = ["# Generated by tools/gen_clips_spots.py: edit that, not this.",
         "# The host of the spot-clip and dial-container tests: a controller root with its overlay",
         "# stop_mc and an inventory of 30 slots and the 100 item clips. The tests copy the drawn",
         "# symbols of assets/clips/spots, assets/clips/containers and the item drawings of",
         "# assets/items next to this file, create a",
         "# scene of host_scene and make it the current scene, as the level start does.",
         "settings fps=24 size=1400x800 root=main background=#ffffff",
         "",
         "symbol main class=Mainclass",
         "  place host_inventory as=inventory 1210 0",
         "  place host_overlay as=stop_mc 0 0",
         "end",
         "",
         "symbol host_overlay",
         "  rect 0 790 10 10 fill=#000000 alpha=0.2",
         "end",
         "",
         "symbol host_inventory"]
    for k in range(30):
        o.append("  place host_slot as=pos%d %d %d" % (k + 1, 10 + (k % 3) * 60, (k // 3) * 60))
    o.append("  place host_key_item as=obj1 0 0 hidden")
    for i in range(2, 101):
        o.append("  place host_item as=obj%d 0 0 hidden" % i)
    o += ["end", "",
          "symbol host_slot class=InventorySlot",
          "  rect 0 0 50 50 stroke=#7a5232 width=1",
          "end", "",
          "symbol host_item",
          "  rect 5 5 40 40 fill=#3a6fd9",
          "end", "",
          "# The level key's clip holds its look, one frame per stage (the game's own drawing).",
          "symbol host_key_item",
          "  place item.1 as=obj1 0 0 stopped",
          "end", "",
          "# A level scene of a level with an auto zoom (the class is that level's), around a room that",
          "# holds what the clips address: the boy and the television.",
          "symbol host_scene class=door.level59",
          "  place host_room as=baseImage 0 0",
          "  place host_zoom_spot as=hit1 1100 600",
          "  place host_zoom_spot as=hit2 1125 600",
          "  place host_zoom_spot as=hit3 1100 625",
          "  place host_zoom_spot as=hit4 1125 625",
          "end", "",
          "symbol host_zoom_spot",
          "  rect 0 0 20 20 fill=#cccccc",
          "end", "",
          "symbol host_room",
          "  rect 0 0 1147 659 fill=#f4efe6",
          "  place host_state as=tv 1000 20 stopped",
          "  place host_state as=boy_mc 1000 140 stopped",
          "end", "",
          "# A plain clip of the room; the tests place clips inside it where rules address them so.",
          "symbol host_holder frames=2",
          "end", "",
          "# A condition clip: only its frame counts.",
          "symbol host_state frames=3",
          "  rect 0 0 30 30 fill=#808080",
          "end", ""]
    return "\n".join(o)


def main():
    spots = read_spots()
    conts = read_containers()
    with open(out("assets", "clips", "spots", "spot_clips.clip"), "w", encoding="utf-8") as fh:
        fh.write(spots_file(spots))
    with open(out("assets", "clips", "containers", "containers.clip"), "w", encoding="utf-8") as fh:
        fh.write(containers_file(conts))
    with open(out("assets", "clips", "containers", "dials.clip"), "w", encoding="utf-8") as fh:
        fh.write(dials_file())
    with open(out("tests", "fixtures", "clips_spots", "host.clip"), "w", encoding="utf-8") as fh:
        fh.write(host_file())


if __name__ == "__main__":
    main()
