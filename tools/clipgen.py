"""What the content generators share: where the tree is, the stage palettes, colour and number
formatting for .clip files."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# wall, surface, accent, shadow, outline (assets/README.md, palette per stage)
PALETTES = {
    1: ("#f4efe6", "#b07a4a", "#e3b341", "#7a5232", "#2b2118"),
    2: ("#e6eaee", "#8a96a3", "#4fa3c7", "#55606b", "#1e252c"),
    3: ("#eef4e4", "#6f9a52", "#e0734f", "#44663a", "#1f2b1a"),
    4: ("#2a2d3e", "#4b5170", "#f2c14e", "#1a1c28", "#0c0d14"),
}


def fmt(v):
    """A number as the content files write it: at most two decimals, no trailing zeros."""
    s = ("%.2f" % v).rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def mix(a, b, t):
    """The colour a fraction t of the way from a to b (both #rrggbb)."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % round(x + (y - x) * t) for x, y in zip(ca, cb))
