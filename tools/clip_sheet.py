#!/usr/bin/env python3
"""Renders contact sheets of drawn symbols at chosen frames, to look at what was drawn.

    python3 tools/clip_sheet.py [--doors BUILD/doors] [--out DIR] [--per-page N] FILE.clip ...
    python3 tools/clip_sheet.py --scale 0.45 assets/clips/containers/*.clip --with assets/clips/spots/spot_clips.clip

Every symbol of the given files that names a class (or every symbol, with --all) gets one row:
its frame 1, the frames its timeline changes on, and its last frame, each in a cell with the
frame number. The symbols are drawn without their behaviour (their class is dropped), so a cell
shows exactly the frame as drawn. Writes DIR/sheet-1.png, DIR/sheet-2.png, ...
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LABEL_W = 190


def read_symbols(paths):
    syms = {}
    order = []
    for p in paths:
        name = None
        for line in open(p, encoding="utf-8"):
            m = re.match(r"\s*symbol\s+(\S+)(.*)", line)
            if m:
                name = m.group(1)
                frames = re.search(r"frames=(\d+)", m.group(2))
                cls = re.search(r"class=(\S+)", m.group(2))
                syms[name] = {"frames": int(frames.group(1)) if frames else 1, "class": cls.group(1) if cls else "",
                              "spans": set(), "keys": set()}
                order.append(name)
                continue
            if name and re.match(r"\s*end\b", line):
                name = None
                continue
            if name:
                for a, b in re.findall(r"frames=(\d+)(?:-(\d*))?", line):
                    syms[name]["spans"].add(int(a))
                    if b:
                        syms[name]["spans"].add(int(b))
                k = re.match(r"\s*key\s+(\d+)", line)
                if k:
                    syms[name]["keys"].add(int(k.group(1)))
    return syms, order


def frames_to_show(info, limit=5):
    total = info["frames"]
    marks = sorted({1, total} | {f for f in info["spans"] | info["keys"] if 1 <= f <= total})
    if total > 2 and len(marks) < limit:
        mid = (1 + total) // 2
        marks = sorted(set(marks) | {mid})
    if len(marks) > limit:
        keep = [marks[0]] + marks[1:-1][: limit - 2] + [marks[-1]]
        marks = keep
    return marks


def strip_classes(text):
    return re.sub(r"^(\s*symbol\s+\S+.*?)\s+class=\S+", r"\1", text, flags=re.M)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("files", nargs="+")
    ap.add_argument("--doors", default=None)
    ap.add_argument("--out", default="/tmp/clip_sheets")
    ap.add_argument("--per-page", type=int, default=8)
    ap.add_argument("--only", default=None, help="regular expression on symbol names")
    ap.add_argument("--all", action="store_true", help="also the symbols without a class")
    ap.add_argument("--scale", type=float, default=0.9, help="of every symbol in its cell")
    ap.add_argument("--cells", type=int, default=5, help="frames shown per symbol at most")
    ap.add_argument("--cell", type=int, default=250, help="size of a cell")
    ap.add_argument("--with", dest="extra", action="append", default=[],
                    help="more files the symbols use (the item drawings of assets/items always come)")
    a = ap.parse_args()
    doors = a.doors or next((p for p in sorted(glob.glob(os.path.join(ROOT, "build*", "doors"))) if os.access(p, os.X_OK)), None)
    if not doors:
        sys.exit("no doors binary: build one and pass --doors")
    items = sorted(glob.glob(os.path.join(ROOT, "assets", "items", "*.clip")))
    a.extra += [p for p in items if os.path.abspath(p) not in {os.path.abspath(f) for f in a.files + a.extra}]
    syms, order = read_symbols(a.files)
    chosen = [s for s in order if (a.all or syms[s]["class"]) and (not a.only or re.search(a.only, s))]
    os.makedirs(a.out, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix="clip_sheet_")
    try:
        lib = os.path.join(tmp, "lib")
        os.makedirs(lib)
        for k, p in enumerate(a.files + a.extra):
            text = open(p, encoding="utf-8").read()
            open(os.path.join(lib, "f%02d.clip" % k), "w", encoding="utf-8").write(strip_classes(text))
        pages = [chosen[i:i + a.per_page] for i in range(0, len(chosen), a.per_page)]
        for n, page in enumerate(pages, 1):
            cw = ch = a.cell
            w = LABEL_W + a.cells * cw
            h = len(page) * ch
            o = ["settings fps=24 size=%dx%d root=sheet background=#ffffff" % (w, h), "symbol sheet"]
            for row, s in enumerate(page):
                y = row * ch
                o.append("  rect 0 %d %d 1 fill=#cccccc" % (y, w))
                o.append('  text 6 %d %d 40 "%s" size=13 color=#000000' % (y + 8, LABEL_W - 10, syms[s]["class"] or s))
                o.append('  text 6 %d %d 20 "%d frames" size=11 color=#666666' % (y + 48, LABEL_W - 10, syms[s]["frames"]))
                for col, f in enumerate(frames_to_show(syms[s], a.cells)):
                    x = LABEL_W + col * cw
                    o.append('  text %d %d 60 16 "f%d" size=12 color=#aa0000 bold' % (x + 4, y + 4, f))
                    o.append("  rect %d %d %d %d stroke=#eeeeee width=1" % (x, y, cw, ch))
                    o.append("  place %s %d %d scale=%s goto=%d" % (s, x + 12, y + 22, a.scale, f))
            o.append("end")
            text = "\n".join(o) + "\n"
            open(os.path.join(lib, "zz_sheet.clip"), "w").write(text)
            out = os.path.join(os.path.abspath(a.out), "sheet-%d.png" % n)
            r = subprocess.run([doors, "--headless", "--content", lib, "--wait", "0", "--screenshot", out],
                               capture_output=True, text=True)
            if r.returncode != 0:
                sys.exit(r.stdout + r.stderr)
            print(out)
    finally:
        shutil.rmtree(tmp)


if __name__ == "__main__":
    main()
