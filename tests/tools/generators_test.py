#!/usr/bin/env python3
"""The content generators read the game's catalogues as data: a changed row changes what they
write, a row they cannot read stops them, and the CI check names the file that is then out of
date.

    python3 tests/tools/generators_test.py --doors PATH
"""
import copy
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools")
DOORS = sys.argv[sys.argv.index("--doors") + 1] if "--doors" in sys.argv else "build/doors"


def dump():
    return json.loads(subprocess.run([DOORS, "--dump-catalogues"], check=True, capture_output=True, text=True).stdout)


def rule_consuming(cat, item):
    for family in cat["dialFamilies"]:
        for r in family["rules"]:
            if r["item"] == item:
                return r
    raise AssertionError("no rule consumes item %d" % item)


class Generators(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.catalogues = dump()

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="doors_gen_test_")
        self.addCleanup(self.tmp.cleanup)

    def write(self, cat):
        path = os.path.join(self.tmp.name, "catalogues.json")
        with open(path, "w", encoding="utf-8") as fh:
            json.dump(cat, fh)
        return path

    def run_tool(self, tool, cat, *args):
        return subprocess.run([sys.executable, os.path.join(TOOLS, tool), "--catalogues", self.write(cat)] + list(args),
                              capture_output=True, text=True)

    def clue(self, out, item):
        """The digits of the clue in the close-up panel of `item`, in order."""
        lines = open(os.path.join(out, "assets", "panels", "panels.clip"), encoding="utf-8").read().splitlines()
        start = next(i for i, l in enumerate(lines) if "the rule that consumes item %d " % item in l)
        digits = []
        for l in lines[start + 2:]:
            if not l.strip().startswith("text "):
                break
            digits.append(l.split('"')[1])
        return digits

    def test_a_changed_combination_shows_in_its_clue(self):
        out = os.path.join(self.tmp.name, "same")
        self.assertEqual(self.run_tool("gen_inventory.py", self.catalogues, "--out", out).returncode, 0)
        self.assertEqual(self.clue(out, 3), [str(t - 1) for t in rule_consuming(self.catalogues, 3)["targets"]])
        cat = copy.deepcopy(self.catalogues)
        rule_consuming(cat, 3)["targets"] = [3, 5, 7, 9]
        out = os.path.join(self.tmp.name, "changed")
        self.assertEqual(self.run_tool("gen_inventory.py", cat, "--out", out).returncode, 0)
        self.assertEqual(self.clue(out, 3), ["2", "4", "6", "8"])

    def test_a_row_it_cannot_read_stops_it(self):
        for tool, damage in [("gen_inventory.py", lambda c: rule_consuming(c, 3).pop("targets")),
                             ("gen_content.py", lambda c: c["levels"].pop(20)),
                             ("gen_clips_spots.py", lambda c: c["containers"][0].pop("arm"))]:
            with self.subTest(tool=tool):
                cat = copy.deepcopy(self.catalogues)
                damage(cat)
                r = self.run_tool(tool, cat, "--out", os.path.join(self.tmp.name, tool))
                self.assertNotEqual(r.returncode, 0, r.stdout)

    def test_the_check_names_the_file_a_changed_row_puts_out_of_date(self):
        same = self.run_tool("check_generated.py", self.catalogues)
        self.assertEqual(same.returncode, 0, same.stdout)
        cat = copy.deepcopy(self.catalogues)
        rule_consuming(cat, 3)["targets"] = [3, 5, 7, 9]
        changed = self.run_tool("check_generated.py", cat)
        self.assertEqual(changed.returncode, 1)
        self.assertIn("assets/panels/panels.clip: differs", changed.stdout)
        self.assertIn("1 out of date", changed.stdout)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
