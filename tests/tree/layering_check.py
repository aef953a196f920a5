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

And inside lib/ui, between the folders of src/:
- every folder belongs to the toolkit (quirelet_ui) or to the screens (quirelet_ui_screens), as
  lib/ui/CMakeLists.txt lists them, and holds at most MAX_FOLDER_FILES sources;
- the toolkit's folders include nothing of the screens;
- a screen folder uses `app` and the toolkit freely, and another screen folder only where the
  page's section on the window program's folders lists the arrow; `app` uses only the screen
  headers that section names one by one; an arrow or header listed but no longer used is a fault
  too, so the list stays what the code does.

Usage: layering_check.py <source dir> <build dir>/library_links.txt
"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]quirelet/([a-z0-9_-]+)/')
FEATURE_ARROW = re.compile(r"^ {4}([a-z0-9-]+) -> ([a-z0-9-]+)\b")
OBJECT_LAYER = {"cos", "content", "pagetree"}
UI_SECTION = "The window program's folders"
UI_INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z0-9_]+)/([a-z0-9_]+)\.hpp"')
UI_PUBLIC_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]quirelet/ui/([a-z0-9_]+)/([a-z0-9_]+)\.hpp[>"]')
UI_ARROW = re.compile(r"^ {4}([a-z0-9_]+) -> ([a-z0-9_]+)(?:: (.+)|((?:, [a-z0-9_]+)*))$")
MAX_FOLDER_FILES = 40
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


def ui_folder_lists(source):
    """The toolkit's and the screens' folders as lib/ui/CMakeLists.txt lists them."""
    text = open(os.path.join(source, "lib", "ui", "CMakeLists.txt")).read()
    lists = {}
    for name in ("ui_kit_folders", "ui_screen_folders"):
        match = re.search(r"set\(" + name + r"\s([^)]*)\)", text)
        lists[name] = match.group(1).split() if match else []
    return lists["ui_kit_folders"], lists["ui_screen_folders"]


def ui_arrows(source):
    """(folder, other) -> the headers of `other` named for the arrow, or None for the whole folder."""
    arrows = {}
    section = None
    for line in open(os.path.join(source, "docs", "architecture.md")).read().splitlines():
        if line.startswith("## "):
            section = line[3:]
            continue
        if section != UI_SECTION:
            continue
        arrow = UI_ARROW.match(line)
        if not arrow:
            continue
        folder, other, headers, more = arrow.groups()
        if headers is not None:
            arrows[(folder, other)] = {name.strip() for name in headers.split(",") if name.strip()}
            continue
        for name in [other] + [name.strip() for name in (more or "").split(",") if name.strip()]:
            arrows[(folder, name)] = None
    return arrows


def ui_folder_faults(source):
    """The arrows between lib/ui's folders, held to the lists of the build and the page."""
    kit, screens = ui_folder_lists(source)
    top = os.path.join(source, "lib", "ui", "src")
    folders = sorted(name for name in os.listdir(top) if os.path.isdir(os.path.join(top, name)))
    faults = []
    for folder in folders:
        if (folder in kit) == (folder in screens):
            faults.append(f"lib/ui/src/{folder} is in neither or both of ui_kit_folders and ui_screen_folders")
    arrows = ui_arrows(source)
    used = collections.defaultdict(lambda: collections.defaultdict(set))
    where = {}
    for folder in folders:
        directory = os.path.join(top, folder)
        names = sorted(name for name in os.listdir(directory) if name.endswith((".cpp", ".hpp")))
        if len(names) > MAX_FOLDER_FILES:
            faults.append(f"lib/ui/src/{folder} holds {len(names)} source files, more than {MAX_FOLDER_FILES}")
        for name in names:
            path = os.path.join(directory, name)
            for line in open(path, errors="replace"):
                match = UI_INCLUDE.match(line) or UI_PUBLIC_INCLUDE.match(line)
                if not match or match.group(1) == folder or match.group(1) not in folders:
                    continue
                other, header = match.groups()
                used[folder][other].add(header)
                where.setdefault((folder, other, header), os.path.relpath(path, source))
    for folder in folders:
        for other, headers in sorted(used[folder].items()):
            first = where[(folder, other, sorted(headers)[0])]
            if folder in kit:
                if other in screens:
                    faults.append(f"the toolkit folder {folder} includes the screens' {other} ({first})")
                continue
            if other in kit or other == "app":
                continue
            allowed = arrows.get((folder, other), False)
            if folder == "app" and allowed is None:
                faults.append(f"docs/architecture.md lets app use all of {other}: name the headers it may use")
                continue
            if allowed is False:
                faults.append(f"the screen folder {folder} uses {other}, an arrow docs/architecture.md "
                              f"does not list ({first})")
            elif allowed is not None:
                for header in sorted(headers - allowed):
                    faults.append(f"{folder} includes {other}/{header}.hpp, which docs/architecture.md does not "
                                  f"list for the arrow {folder} -> {other} "
                                  f"({where[(folder, other, header)]})")
    for (folder, other), headers in sorted(arrows.items()):
        if other not in used[folder]:
            faults.append(f"docs/architecture.md lists {folder} -> {other} but {folder} includes none of it")
        elif headers is not None:
            for header in sorted(headers - used[folder][other]):
                faults.append(f"docs/architecture.md lists {other}/{header}.hpp for {folder} but {folder} "
                              "does not include it")
    return faults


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

    if os.path.isdir(os.path.join(source, "lib", "ui", "src")):
        faults += ui_folder_faults(source)

    for line in faults:
        print(line)
    print(f"{len(faults)} layering fault(s) in {len(order)} libraries")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
