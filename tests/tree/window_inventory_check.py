#!/usr/bin/env python3
"""Holds the window's inventory of gestures and keys to the tests that exist.

tests/window_inventory.tsv lists every double-click, drag, key and context-menu entry the
window offers, with the window test that reaches it by real pointer and key events, named
Suite.Name, or "none: <reason>". A row naming a test that is not in the sources (renamed,
removed or mistyped) would claim a reach nothing makes, so it fails here; so do rows without
three columns, an empty column, a "none:" without its reason and a row given twice.

Usage: window_inventory_check.py <source dir> [<inventory.tsv>]
"""
import os
import re
import sys

TEST_DEFINITION = re.compile(r"^\s*TEST(?:_F|_P)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)
TEST_NAME = re.compile(r"^(\w+)\.(\w+)$")


def defined_tests(root):
    found = set()
    for top in ("lib", "apps", "tests"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith(".cpp"):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as source:
                    found.update(f"{suite}.{test}" for suite, test in TEST_DEFINITION.findall(source.read()))
    return found


def problems(rows, tests):
    seen = set()
    out = []
    for number, line in rows:
        columns = line.split("\t")
        if len(columns) != 3 or any(not c.strip() for c in columns):
            out.append(f"line {number}: wants three non-empty columns separated by tabs: {line!r}")
            continue
        what, where, test = columns
        if (what, where) in seen:
            out.append(f"line {number}: given twice: {what} / {where}")
        seen.add((what, where))
        if test.startswith("none:"):
            if not test[len("none:"):].strip():
                out.append(f"line {number}: 'none:' without a reason")
        elif not TEST_NAME.match(test):
            out.append(f"line {number}: not a Suite.Name nor 'none: <reason>': {test!r}")
        elif test not in tests:
            out.append(f"line {number}: no test {test} in the sources")
    return out


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    root = argv[1]
    inventory = argv[2] if len(argv) == 3 else os.path.join(root, "tests", "window_inventory.tsv")
    with open(inventory, encoding="utf-8") as listed:
        lines = [(n, l.rstrip("\n")) for n, l in enumerate(listed, 1)]
    body = [(n, l) for n, l in lines if l and not l.startswith("#")]
    if not body or body[0][1] != "what\twhere\ttest":
        print(f"{inventory}: the first row must be the header what<TAB>where<TAB>test", file=sys.stderr)
        return 1
    found = problems(body[1:], defined_tests(root))
    for problem in found:
        print(f"{inventory}: {problem}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
