#!/usr/bin/env python3
"""Formats the tree's C++ sources with clang-format 19, or with --check lists the files it would
change and fails. One version is pinned because each clang-format release formats a little
differently, and a check that depends on which one a machine has would fail at random.

Usage: format_tree.py <source dir> [--check]
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys

CLANG_FORMAT = "clang-format-19"
EXTENSIONS = (".cpp", ".hpp", ".h", ".cc", ".c")
# Code of others kept as it came, and inputs that are data rather than our sources.
SKIPPED = ("third_party/", "fuzz/corpus/", "fuzz/regressions/")


def tracked_sources(source):
    listing = subprocess.run(["git", "-C", source, "ls-files", "-z"], check=True, capture_output=True).stdout
    names = [name.decode() for name in listing.split(b"\0") if name]
    return [name for name in names if name.endswith(EXTENSIONS) and not name.startswith(SKIPPED)]


def unformatted(source, batch):
    result = subprocess.run([CLANG_FORMAT, "--dry-run", "-Werror", *batch], cwd=source, capture_output=True,
                            text=True)
    if result.returncode == 0:
        return []
    return sorted({line.split(":", 1)[0] for line in result.stderr.splitlines() if ": error:" in line})


def main():
    source = sys.argv[1]
    check = "--check" in sys.argv[2:]
    if shutil.which(CLANG_FORMAT) is None:
        print(f"{CLANG_FORMAT} is not installed (./dev setup installs it)")
        return 1
    files = tracked_sources(source)
    batches = [files[index:index + 64] for index in range(0, len(files), 64)]
    workers = min(16, os.cpu_count() or 1)
    if not check:
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            for result in pool.map(lambda batch: subprocess.run([CLANG_FORMAT, "-i", *batch], cwd=source), batches):
                if result.returncode != 0:
                    return 1
        print(f"formatted {len(files)} files")
        return 0
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        faults = [name for names in pool.map(lambda batch: unformatted(source, batch), batches) for name in names]
    for name in faults:
        print(f"not formatted: {name}")
    print(f"{len(faults)} of {len(files)} files not formatted (./dev format formats them)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
