#!/usr/bin/env python3
"""Runs every content generator into a fresh folder and compares what it writes with the tree.

    python3 tools/check_generated.py [--catalogues FILE | --doors PATH]

Exit 1, naming each file, when the committed content is not what the generators make of the
game's current catalogues: a file that differs, one the tree lacks, or one left in a folder a
generator owns wholly that it no longer writes. Run the generators (without --out) to mend it.
"""
import difflib
import os
import subprocess
import sys
import tempfile

from clipgen import ROOT, option

GENERATORS = ["gen_content.py", "gen_inventory.py", "gen_clips_spots.py", "gen_clips_switches.py"]
OWNED = ["assets/clips/switches", "assets/clips/reveal", "assets/clips/holders"]


def main():
    tools = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory(prefix="doors_generated_") as tmp:
        catalogues = option("--catalogues")
        if not catalogues:
            catalogues = os.path.join(tmp, "catalogues.json")
            doors = option("--doors", os.path.join(ROOT, "build", "doors"))
            with open(catalogues, "w", encoding="utf-8") as fh:
                subprocess.run([doors, "--dump-catalogues"], check=True, stdout=fh)
        out = os.path.join(tmp, "tree")
        for g in GENERATORS:
            subprocess.run([sys.executable, os.path.join(tools, g), "--out", out, "--catalogues", catalogues],
                           check=True, stdout=subprocess.DEVNULL)
        faults = []
        made = set()
        for base, _, files in os.walk(out):
            for f in files:
                rel = os.path.relpath(os.path.join(base, f), out)
                made.add(rel)
                mine = os.path.join(ROOT, rel)
                new = open(os.path.join(out, rel), encoding="utf-8").read().splitlines()
                if not os.path.exists(mine):
                    faults.append("%s: not in the tree" % rel)
                    continue
                old = open(mine, encoding="utf-8").read().splitlines()
                if old != new:
                    diff = list(difflib.unified_diff(old, new, rel, rel + " (generated)", lineterm="", n=1))
                    faults.append("%s: differs\n  %s" % (rel, "\n  ".join(diff[:20])))
        for d in OWNED:
            for f in sorted(os.listdir(os.path.join(ROOT, d))):
                rel = os.path.join(d, f)
                if f.endswith(".clip") and rel not in made:
                    faults.append("%s: no generator writes it any more" % rel)
        for f in faults:
            print(f)
        print("%d generated files, %d out of date" % (len(made), len(faults)))
        return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
