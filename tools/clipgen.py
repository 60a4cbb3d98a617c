"""What the content generators share: where the tree is and where they write, the game's
catalogues, the stage palettes, colour and number formatting for .clip files.

Every generator takes `--out DIR` (write there instead of into the tree) and reads the catalogues
as data: `--catalogues FILE` (the JSON of `doors --dump-catalogues`), or else it runs the built
game for them (`--doors PATH`, default build/doors). No generator reads the C++ itself."""
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def option(name, default=None):
    """The value after `name` on the command line, or `default`."""
    args = sys.argv[1:]
    return args[args.index(name) + 1] if name in args and args.index(name) + 1 < len(args) else default


# Where the generated files go.
OUT = os.path.abspath(option("--out", ROOT))


def out(*parts):
    """A path below the output root; its folder is made."""
    path = os.path.join(OUT, *parts)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


_catalogues = None


def catalogues():
    """The game's catalogues (levels, spotClips, containers, dialFamilies, locks, useRules)."""
    global _catalogues
    if _catalogues is None:
        path = option("--catalogues")
        if path:
            with open(path, encoding="utf-8") as fh:
                _catalogues = json.load(fh)
        else:
            doors = option("--doors", os.path.join(ROOT, "build", "doors"))
            _catalogues = json.loads(subprocess.run([doors, "--dump-catalogues"], check=True,
                                                    capture_output=True, text=True).stdout)
    return _catalogues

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
