#!/usr/bin/env python3
"""Holds the libraries' include graph against their declared links and the architecture page.

Three checks, each naming every offending file:
- every header a library's sources or public headers include from another library is one the
  library declares a link to itself, not one that reaches it through another library's links;
- every library a library declares a link to is one whose headers it includes, so no link
  lingers after its last use;
- every arrow follows the layers of docs/architecture.md: a library uses only libraries of the
  rows above its own, or of its own row listed before it in the build order; feature libraries
  use each other only where the page lists the arrow; the renderer never uses the object layer.

Usage: layering_check.py <source dir> <build dir>/library_links.txt
"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]quirelet/([a-z0-9_-]+)/')
FEATURE_ARROW = re.compile(r"^ {4}([a-z0-9-]+) -> ([a-z0-9-]+)\b")
OBJECT_LAYER = {"cos", "content", "pagetree"}
RENDERER = {"jbig2", "pdf-syntax", "pdf-interpret", "pdf-raster"}


def build_order(source):
    text = open(os.path.join(source, "CMakeLists.txt")).read()
    match = re.search(r"foreach\(lib IN ITEMS ([^)]*)\)", text)
    return match.group(1).split()


def architecture(source):
    """The layer rows and the allowed arrows between feature libraries, as the page gives them."""
    lines = open(os.path.join(source, "docs", "architecture.md")).read().splitlines()
    rows, row, arrows = [], [], set()
    section = None
    for line in lines:
        if line.startswith("## "):
            section = line[3:]
            continue
        if section != "Layers and the arrows between them" or not line.startswith("    "):
            continue
        arrow = FEATURE_ARROW.match(line)
        if arrow:
            arrows.add((arrow.group(1), arrow.group(2)))
            continue
        if line.startswith("     "):  # a description running on under an empty first column
            continue
        first_column = re.split(r"\s{2,}", line.strip())[0]
        if "/" in first_column:  # the programs, not libraries
            continue
        row += [name.strip() for name in first_column.split(",") if name.strip()]
        if not first_column.endswith(","):
            rows.append(row)
            row = []
    return rows, arrows


def declared_links(path):
    """folder -> set of folders it links directly, and folder -> folders passed on publicly."""
    target_folder, links = {}, collections.defaultdict(set)
    entries = []
    for line in open(path):
        parts = line.split()
        if len(parts) < 2:
            continue
        folder, target, items = parts[0], parts[1], parts[2:]
        target_folder[target] = folder
        entries.append((folder, items))
    for folder, items in entries:
        for item in items:
            other = target_folder.get(item)
            if other and other != folder:
                links[folder].add(other)
    return links


def includes(source, folder):
    """folder -> {used folder: [files]} over the library's public headers and sources."""
    used = collections.defaultdict(list)
    for part in ("include", "src"):
        top = os.path.join(source, "lib", folder, part)
        for directory, _, files in os.walk(top):
            for name in sorted(files):
                path = os.path.join(directory, name)
                with open(path, errors="replace") as stream:
                    for line in stream:
                        match = INCLUDE.match(line)
                        if match and match.group(1) != folder:
                            used[match.group(1)].append(os.path.relpath(path, source))
    return used


def main():
    source, links_file = sys.argv[1], sys.argv[2]
    order = build_order(source)
    rows, feature_arrows = architecture(source)
    row_of = {name: index for index, row in enumerate(rows) for name in row}
    feature_row = next(index for index, row in enumerate(rows) if "organize" in row)
    links = declared_links(links_file)
    faults = []

    missing_rows = [folder for folder in order if folder not in row_of]
    if missing_rows:
        faults.append("libraries missing from the layers of docs/architecture.md: " + ", ".join(missing_rows))

    for folder in order:
        if not os.path.isdir(os.path.join(source, "lib", folder)):
            continue
        used = includes(source, folder)
        for other, files in sorted(used.items()):
            where = f"{files[0]}" + (f" and {len(files) - 1} more" if len(files) > 1 else "")
            if other not in links[folder]:
                faults.append(f"{folder} includes {other} without declaring a link to it ({where})")
            if folder not in row_of or other not in row_of:
                continue
            if folder in RENDERER and other in OBJECT_LAYER:
                faults.append(f"the renderer library {folder} uses the object layer's {other} ({where})")
            elif row_of[other] > row_of[folder]:
                faults.append(f"{folder} uses {other}, a layer above its own ({where})")
            elif row_of[other] == row_of[folder]:
                if order.index(other) > order.index(folder):
                    faults.append(f"{folder} uses {other}, listed after it in the build order ({where})")
                elif row_of[folder] == feature_row and (folder, other) not in feature_arrows:
                    faults.append(f"feature library {folder} uses {other}, an arrow docs/architecture.md "
                                  f"does not list ({where})")
        for other in sorted(links[folder] - set(used)):
            faults.append(f"{folder} declares a link to {other} but includes none of its headers")

    for line in faults:
        print(line)
    print(f"{len(faults)} layering fault(s) in {len(order)} libraries")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
