#!/usr/bin/env python3
"""Holds the Japanese interface catalog to texts the program really writes.

Every entry's English text must stand as a C++ string literal (escapes decoded, adjacent
literals joined) in the sources of lib/ and apps/, tests left out: a catalog line for a text the
code never asks for translates nothing, and usually means the English key was mistyped. For an
"@plural" entry both English forms must stand there, for a context entry the context too.

Usage: catalog_keys_check.py <source dir> <catalog.tsv>...
"""
import os
import re
import sys

CATALOG_ESCAPES = {"n": "\n", "t": "\t", "\\": "\\"}
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'", "?": "?",
                  "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def decode_literal(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        e = body[i + 1]
        if e in "uU":
            width = 4 if e == "u" else 8
            out.append(chr(int(body[i + 2:i + 2 + width], 16)))
            i += 2 + width
        elif e == "x":
            digits = re.match(r"[0-9a-fA-F]+", body[i + 2:]).group(0)
            out.append(chr(int(digits, 16)))
            i += 2 + len(digits)
        else:
            out.append(SIMPLE_ESCAPES.get(e, e))
            i += 2
    return "".join(out)


def literals(text):
    """The string literals of one C++ file, each alone and each run of adjacent ones joined."""
    found, run, i, n = set(), None, 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "'":
            # A digit separator (1'000) or a character literal.
            m = None if i > 0 and text[i - 1].isdigit() else re.match(r"'(\\.|[^'\\\n])*'", text[i:])
            i += m.end() if m else 1
        elif c == '"' and re.search(r'R$', text[max(0, i - 3):i]) and re.match(r'"([^(\s]*)\(', text[i:]):
            delimiter = re.match(r'"([^(\s]*)\(', text[i:]).group(1)
            end = text.find(")" + delimiter + '"', i)
            body = text[i + 2 + len(delimiter):end]
            found.add(body)
            i = end + len(delimiter) + 2
            run = None
        elif c == '"':
            m = re.match(r'"((?:\\.|[^"\\\n])*)"', text[i:])
            if not m:
                i += 1
                continue
            value = decode_literal(m.group(1))
            found.add(value)
            run = value if run is None else run + value
            found.add(run)
            i += m.end()
            continue
        elif c.isspace():
            i += 1
            continue
        else:
            i += 1
        run = None
    return found


def program_texts(source):
    texts = set()
    for top in ("lib", "apps"):
        for folder, dirs, files in os.walk(os.path.join(source, top)):
            dirs[:] = [d for d in dirs if d not in ("tests", "fuzz")]
            for name in files:
                if name.endswith((".cpp", ".hpp", ".inc")):
                    with open(os.path.join(folder, name), encoding="utf-8") as f:
                        texts |= literals(f.read())
    return texts


def unescape(column):
    return re.sub(r"\\(.)", lambda m: CATALOG_ESCAPES.get(m.group(1), m.group(0)), column)


def main():
    source, catalogs = sys.argv[1], sys.argv[2:]
    texts = program_texts(source)
    failures = []
    for catalog in catalogs:
        with open(catalog, encoding="utf-8", newline="") as f:
            lines = f.read().split("\n")
        for number, line in enumerate(lines, 1):
            line = line.removesuffix("\r")
            if not line.strip() or line.startswith("#"):
                continue
            columns = line.split("\t")
            if len(columns) != 3:
                continue  # the catalog reader's own test reports these
            context, english = unescape(columns[0]), unescape(columns[1])
            wanted = english.split("|") if context == "@plural" else [english]
            if context and not context.startswith("@"):
                wanted.append(context)
            for text in wanted:
                if text not in texts:
                    failures.append(f"{os.path.basename(catalog)}:{number}: no source text {text!r}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
