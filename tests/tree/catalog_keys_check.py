#!/usr/bin/env python3
"""Holds the interface catalogs to the texts the program writes.

Every catalog entry's English text must be a program text: a C++ string literal (escapes
decoded, adjacent literals joined) in the sources of lib/ and apps/, tests left out. A line for
a text the code never writes translates nothing, and usually means the English key was
mistyped or the code has moved on. For an "@plural" entry both English forms must stand there,
for a context entry the context too.

A catalog named after --complete must also hold every text the code asks for (see
tools/interface_texts.py), with the placeholders of the English text, so that the language
shows no English where a translation is due.

Usage: catalog_keys_check.py <source dir> <catalog.tsv>... [--complete <catalog.tsv>...]
"""
import os
import re
import sys
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import interface_texts  # noqa: E402

CATALOG_ESCAPES = {"n": "\n", "t": "\t", "\\": "\\"}


def unescape(column):
    return re.sub(r"\\(.)", lambda m: CATALOG_ESCAPES.get(m.group(1), m.group(0)), column)


def placeholders(text):
    names, pos = [], 0
    while True:
        open_at = text.find("{", pos)
        close_at = text.find("}", open_at + 1) if open_at >= 0 else -1
        if close_at < 0:
            return Counter(names)
        names.append(text[open_at + 1:close_at])
        pos = close_at + 1


def entries(catalog):
    with open(catalog, encoding="utf-8", newline="") as f:
        lines = f.read().split("\n")
    for number, line in enumerate(lines, 1):
        line = line.removesuffix("\r")
        if not line.strip() or line.startswith("#"):
            continue
        columns = line.split("\t")
        if len(columns) == 3:  # the catalog reader's own test reports other lines
            yield number, unescape(columns[0]), unescape(columns[1]), unescape(columns[2])


def check_known(name, rows, texts):
    for number, context, english, _ in rows:
        wanted = english.split("|") if context == "@plural" else [english]
        if context and not context.startswith("@"):
            wanted.append(context)
        for text in wanted:
            if text not in texts:
                yield f"{name}:{number}: no source text {text!r}"


def check_complete(name, rows, keys):
    held = {}
    for number, context, english, translation in rows:
        held.setdefault((context, english), number)
        if context == "@plural":
            other = english.split("|")[-1]
            if any(placeholders(form) != placeholders(other) for form in translation.split("|")):
                yield f"{name}:{number}: placeholders of {english!r} differ in a plural form"
        elif context != "@id" and placeholders(english) != placeholders(translation):
            yield f"{name}:{number}: placeholders of {english!r} differ in {translation!r}"
    # `tr_ctx` falls back to the plain text, so a plain entry serves a context that has none.
    missing = {(c, t) for c, t in keys - held.keys() if c in ("", "@plural") or ("", t) not in held}
    for context, text in sorted(missing):
        yield f"{name}: no entry for {(context + ' / ') if context else ''}{text!r}"


def main():
    args = sys.argv[1:]
    source = args.pop(0)
    complete = set(args[args.index("--complete") + 1:]) if "--complete" in args else set()
    catalogs = list(dict.fromkeys(a for a in args if a != "--complete"))
    texts = interface_texts.program_literals(source)
    keys = interface_texts.interface_keys(source) if complete else set()
    failures = []
    for catalog in catalogs:
        rows = list(entries(catalog))
        name = os.path.basename(catalog)
        failures += check_known(name, rows, texts)
        if catalog in complete:
            failures += check_complete(name, rows, keys)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
