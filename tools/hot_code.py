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

BUILD_DIR is a release build tree configured with -DQUIRELET_CODE_LAYOUT=OFF: valgrind cannot
name the functions of a program already laid out. Each file is drawn (its first page, 150 dpi, PAM) and its
text read under valgrind's callgrind (valgrind must be installed), several at once: that gives
the functions. Run as root, the tool then runs each command once more, alone, with the disk's
read-ahead off and the program dropped from the page cache, so that the pages of the program in
the cache afterwards are exactly the ones the run touched; the constants on them (the builds
compile with -fdata-sections) are placed side by side too. The read-ahead is set back at the end.
"""
import collections
import concurrent.futures
import ctypes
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


def read_ahead_files():
    """The read-ahead settings of the block devices, which the exact-page pass turns off."""
    return sorted(Path("/sys/block").glob("*/queue/read_ahead_kb"))


def resident_pages(path: Path):
    """Indices of the 4 KB pages of `path` that are in the page cache."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.mmap.restype = ctypes.c_void_p
    libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_long]
    libc.munmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
    libc.mincore.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p]
    descriptor = os.open(path, os.O_RDONLY)
    try:
        size = os.fstat(descriptor).st_size
        address = libc.mmap(None, size, 1, 2, descriptor, 0)  # PROT_READ, MAP_PRIVATE
        pages = (size + 4095) // 4096
        flags = (ctypes.c_ubyte * pages)()
        libc.mincore(address, size, flags)
        libc.munmap(address, size)
        return {page for page in range(pages) if flags[page] & 1}
    finally:
        os.close(descriptor)


def pages_touched(program: Path, commands):
    """For each page of the program, how many of `commands` touched it; None when not root."""
    settings = read_ahead_files()
    if os.geteuid() != 0 or not settings:
        return None
    before = {setting: setting.read_text().strip() for setting in settings}
    touched = collections.Counter()
    try:
        for setting in settings:
            setting.write_text("0")
        for command in commands:
            descriptor = os.open(program, os.O_RDONLY)
            os.posix_fadvise(descriptor, 0, 0, os.POSIX_FADV_DONTNEED)
            os.close(descriptor)
            with tempfile.TemporaryDirectory() as directory:
                subprocess.run(command, cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               check=False, timeout=600)
            touched.update(resident_pages(program))
    finally:
        for setting, value in before.items():
            setting.write_text(value)
    return touched


def section_extents(program: Path, name: str):
    """(address, file offset, size) of the program's section `name`."""
    listing = subprocess.run(["readelf", "-S", "-W", str(program)], capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split("]", 1)[-1].split()
        if len(fields) > 4 and fields[0] == name:
            return int(fields[2], 16), int(fields[3], 16), int(fields[4], 16)
    return None


def constants_touched(program: Path, touched):
    """Names of the program's read-only constants on touched pages, the most touched first."""
    extents = section_extents(program, ".rodata")
    if extents is None:
        return []
    address, offset, size = extents
    listing = subprocess.run(["nm", "-S", "--defined-only", str(program)], capture_output=True, text=True).stdout
    counts = {}
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) != 4:  # typeinfo names and other shared constants are weak (V), not R
            continue
        start, length = int(fields[0], 16), int(fields[1], 16)
        # A table larger than the kernel's 64 KB steps is read in steps of its own wherever it lies.
        if not (address <= start < address + size) or length == 0 or length > 65536:
            continue
        first = (start - address + offset) // 4096
        last = (start + length - 1 - address + offset) // 4096
        hits = max(touched.get(page, 0) for page in range(first, last + 1))
        if hits:
            counts[fields[3]] = max(counts.get(fields[3], 0), hits)
    return [name for name, _ in sorted(counts.items(), key=lambda item: (-item[1], item[0]))]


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
    """nm kind -> symbol name -> (archive file name, member), for the symbols the archives define."""
    members = collections.defaultdict(dict)
    for archive in archives:
        listing = subprocess.run(["nm", "-A", "--defined-only", archive], capture_output=True, text=True).stdout
        for line in listing.splitlines():
            # /path/libcairo.a:cairo-path.o:0000000000000000 T _cairo_path_fixed_init
            fields = line.rsplit(" ", 2)
            if len(fields) != 3:
                continue
            where = fields[0].rsplit(":", 1)[0]
            path, _, member = where.rpartition(":")
            if path and member:
                members[fields[1]].setdefault(fields[2], (Path(path).name, member))
    return members


def of_kinds(members, kinds):
    """The symbols of `archive_members` whose nm kind is one of `kinds`."""
    chosen = {}
    for kind in kinds:
        for name, place in members.get(kind, {}).items():
            chosen.setdefault(name, place)
    return chosen


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build = Path(sys.argv[1]).resolve()
    program = (build / TARGET).resolve()
    if section_extents(program, ".text.hot_path") is not None:
        sys.exit(f"{program} is laid out already: configure {build} with -DQUIRELET_CODE_LAYOUT=OFF")
    commands = []
    for pdf in sys.argv[2:]:
        pdf = str(Path(pdf).resolve())
        commands.append([str(program), "render", pdf, "--page", "1", "--dpi", "150", "--out", "x.pam"])
        commands.append([str(program), "text", pdf, "--page", "1"])
    runs = collections.Counter()
    with concurrent.futures.ThreadPoolExecutor(max(1, (os.cpu_count() or 2) // 2)) as pool:
        for names in pool.map(lambda command: run_one(program, command), commands):
            runs.update(names)
    archives = linked_archives(build)
    functions = [name for name, _ in sorted(runs.items(), key=lambda item: (-item[1], item[0]))]
    # Code most runs need comes first, so that even a small page's run reads few steps. A member
    # whose only run function sets up statics at start stays where it is: its code is not hot.
    members = archive_members(archives)
    code = placements(functions, of_kinds(members, "TtWw"), ".text", skip_prefix="_GLOBAL__sub_I")
    touched = pages_touched(program, commands)
    data = placements(constants_touched(program, touched), of_kinds(members, "rRVv"), ".rodata") if touched else []
    # A function's jump tables and string literals are constants without a name of their own, in
    # sections named after it.
    listed = set(data)
    data += [line for name in functions if PLAIN_NAME.match(name)
             for line in [f"    *(.rodata.{name} .rodata.{name}.*)"] if line not in listed]
    # The linker merges equal literals and constants across files into the first file's pool that
    # has them, so a hot function's may lie in any file's: all pools together are small (a few
    # hundred KB) and go last.
    data += ["    *(.rodata.cst*)", "    *(.rodata.str1.*)"]

    print("/* Written by tools/hot_code.py: the code and constants a one-page render or text run needs,")
    print("   side by side. */")
    print("SECTIONS\n{\n  .text.hot_path :\n  {")
    print("\n".join(code))
    print("  }\n}\nINSERT BEFORE .text;")
    if data:
        print("SECTIONS\n{\n  .rodata.hot_path :\n  {")
        print("\n".join(data))
        print("  }\n}\nINSERT BEFORE .rodata;")


def placements(names, members, kind, skip_prefix=None):
    """Linker script lines for `names` in order: the symbol's own section (`kind`.name) for our
    code, the whole member for code from an archive."""
    lines = []
    seen = set()
    for name in names:
        if name in members:
            if skip_prefix and name.startswith(skip_prefix):
                continue
            archive, member = members[name]
            entry = f"    *{archive}:{member}({kind} {kind}.*)"
        elif PLAIN_NAME.match(name):
            # Functions that set up statics at start lie in .text.startup.
            entry = f"    *({kind}.{name} {kind}.startup.{name})" if kind == ".text" else f"    *({kind}.{name})"
        else:
            continue
        if entry not in seen:
            seen.add(entry)
            lines.append(entry)
    return lines


if __name__ == "__main__":
    main()
