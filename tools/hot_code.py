#!/usr/bin/env python3
"""Writes the linker script that places the code the command line runs to open a document and
draw or read a page side by side, the code most runs need first (apps/quirelet-cli/hot_code.ld).

A one-page render touches code all over a binary of twenty megabytes, and the kernel maps each
touched spot in 64 KB steps: packed together, the code a render needs is read in a fraction of
the steps. The script names our functions' own sections (the release builds compile with
-ffunction-sections) and, for code from static archives, the archive members that hold it.
Sections the linker no longer finds are passed over, so the script only needs renewing when the
code a render runs has moved a lot.

    tools/hot_code.py BUILD_DIR FILE.pdf... > apps/quirelet-cli/hot_code.ld

BUILD_DIR is a release build tree. Each file is drawn (its first page, 150 dpi, PAM) and its
text read under valgrind's callgrind (valgrind must be installed), several at once.
"""
import collections
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

TARGET = "apps/quirelet-cli/Vellumor-cli"
# Characters a linker script takes in a section name without quoting.
PLAIN_NAME = re.compile(r"^[A-Za-z0-9_.$]+$")


def functions_run(command, scratch: Path, program: Path):
    """Mangled names of the functions of `program` that `command` executed."""
    out = scratch / "callgrind.out"
    try:
        # valgrind writes its figures even when the program it runs fails
        subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--compress-strings=no",
                        "--compress-pos=no", f"--callgrind-out-file={out}"] + command, cwd=scratch,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, timeout=600)
    except subprocess.TimeoutExpired:
        return set()
    names = set()
    if not out.exists():
        return names
    in_program = False
    for line in out.read_text(errors="replace").splitlines():
        if line.startswith("ob="):
            in_program = os.path.realpath(line[3:]) == str(program)
        elif line.startswith("fn=") and in_program:
            # callgrind marks recursion levels as name'2; addresses without a symbol are skipped
            name = line[3:].strip().split("'")[0]
            if not name.startswith(("0x", "(")):
                names.add(name)
    return names


def run_one(program: Path, command):
    with tempfile.TemporaryDirectory() as directory:
        return functions_run(command, Path(directory), program)


def linked_archives(build: Path):
    """The static archives from outside the tree that the program links, the C++ runtime's included."""
    command = subprocess.run(["ninja", "-C", str(build), "-t", "commands", TARGET], capture_output=True, text=True,
                             check=True).stdout.splitlines()[-1]
    archives = [word for word in command.split() if word.endswith(".a") and word.startswith("/")]
    runtime = subprocess.run(["g++", "-print-file-name=libstdc++.a"], capture_output=True, text=True).stdout.strip()
    if runtime.startswith("/"):
        archives.append(runtime)
    return archives


def archive_members(archives):
    """Function name -> (archive file name, member) for the functions the archives define."""
    members = {}
    for archive in archives:
        listing = subprocess.run(["nm", "-A", "--defined-only", archive], capture_output=True, text=True).stdout
        for line in listing.splitlines():
            # /path/libcairo.a:cairo-path.o:0000000000000000 T _cairo_path_fixed_init
            fields = line.rsplit(" ", 2)
            if len(fields) != 3 or fields[1] not in "TtWw":
                continue
            where = fields[0].rsplit(":", 1)[0]
            path, _, member = where.rpartition(":")
            if path and member:
                members.setdefault(fields[2], (Path(path).name, member))
    return members


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build = Path(sys.argv[1]).resolve()
    program = (build / TARGET).resolve()
    commands = []
    for pdf in sys.argv[2:]:
        pdf = str(Path(pdf).resolve())
        commands.append([str(program), "render", pdf, "--page", "1", "--dpi", "150", "--out", "x.pam"])
        commands.append([str(program), "text", pdf, "--page", "1"])
    runs = collections.Counter()
    with concurrent.futures.ThreadPoolExecutor(max(1, (os.cpu_count() or 2) // 2)) as pool:
        for names in pool.map(lambda command: run_one(program, command), commands):
            runs.update(names)
    members = archive_members(linked_archives(build))

    lines = []
    seen = set()
    # Code most runs need comes first, so that even a small page's run reads few steps. A member
    # whose only run function sets up statics at start stays where it is: its code is not hot.
    for name, _ in sorted(runs.items(), key=lambda item: (-item[1], item[0])):
        if name in members:
            if name.startswith("_GLOBAL__sub_I"):
                continue
            archive, member = members[name]
            entry = f"    *{archive}:{member}(.text .text.*)"
        elif PLAIN_NAME.match(name):
            entry = f"    *(.text.{name})"
        else:
            continue
        if entry not in seen:
            seen.add(entry)
            lines.append(entry)
    print("/* Written by tools/hot_code.py: the code a one-page render or text run needs, side by side. */")
    print("SECTIONS\n{\n  .text.hot_path :\n  {")
    print("\n".join(lines))
    print("  }\n}\nINSERT BEFORE .text;")


if __name__ == "__main__":
    main()
