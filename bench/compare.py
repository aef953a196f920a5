#!/usr/bin/env python3
"""Whole-command comparisons with peer tools on the corpus, in one run.

For every task, each file is processed by our command and by each peer's, alternating
A B C A B C ... for several runs; the median wall time and the median peak memory (the child's
maximum resident set size from wait4) are kept per file and summed (time) or maxed (memory) per
task. One table is printed and the figures are written as JSON under the build folder, so that
runs can be compared.

    bench/compare.py BUILD_DIR [--corpus DIR] [--runs N] [--tasks WORD...] [--out FILE.json]

The files each task runs on, chosen so that one run of the whole table finishes in minutes:
  load + full save, inspect   every document of large/ (eight long manuals, 260 to 2400 pages);
  render every page, 150 dpi  the render/ folder (about 75 small files, 300 pages, covering the
                              drawing features); drawing the long manuals at 150 dpi takes each
                              side minutes per run, most of it in PNG compression;
  text of every page          the text/ folder (about 80 files, 1000 pages, many scripts and
                              font kinds) and the two smallest documents of large/ (570 pages of
                              plain book text).
Every side does all pages of a file in one process, as the peers do: our renderer through
tools/quirelet-render with a "%d" output name (Vellumor-cli render draws one page per call),
our text through `Vellumor-cli text`, which prints every page. --tasks keeps the tasks whose
name contains one of the words given.

A task whose command of ours does not exist in BUILD_DIR, or whose peer is not installed, is
skipped with a line saying so. Decoders that need a harness of their own to be timed fairly
(JBIG2 against jbig2dec, image codecs against pdfimages) have bench/*_bench.sh scripts, which
`./dev bench` runs after this table.
"""
import argparse
import datetime
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path


def measure(command, scratch: Path):
    """Wall seconds, peak resident kilobytes and exit status of one run of `command`."""
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=scratch)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    return seconds, usage.ru_maxrss, child.returncode


class Side:
    """One way of doing a task: a name, the program it needs and how to call it on a file."""

    def __init__(self, name, program, arguments, ok_codes=(0,), needs=()):
        self.name = name
        self.program = program
        self.arguments = arguments  # (file, scratch) -> argument list
        self.ok_codes = ok_codes
        self.needs = needs  # further programs the command runs

    def available(self):
        programs = [self.program] + list(self.needs)
        return all(Path(p).is_file() and os.access(p, os.X_OK) for p in programs)

    def command(self, file: Path, scratch: Path):
        return [self.program] + self.arguments(file, scratch)


def pdfs(folder: Path):
    """The PDF files of one corpus folder, largest first."""
    return sorted(folder.glob("*.pdf"), key=lambda p: p.stat().st_size, reverse=True)


def tasks(build: Path, corpus: Path):
    large = pdfs(corpus / "large")
    smallest_large = large[-2:]

    def which(name):
        return shutil.which(name) or f"/nonexistent/{name}"

    return [
        {
            "task": "load + full save",
            "files": large,
            "ours": Side("ours", str(build / "tools" / "quirelet-save"), lambda f, s: [str(f), str(s / "ours.pdf")]),
            # qpdf exits with 3 when it wrote the file but had warnings.
            "peers": [Side("qpdf", which("qpdf"), lambda f, s: [str(f), str(s / "qpdf.pdf")], ok_codes=(0, 3))],
        },
        {
            "task": "inspect (info, fonts, outline...)",
            "files": large,
            "ours": Side("ours", str(build / "tools" / "quirelet-inspect"), lambda f, s: [str(f)]),
            # The file name reaches the two programs as an argument, never as shell text.
            "peers": [Side("pdfinfo + pdffonts", "/bin/sh",
                           lambda f, s: ["-c", 'pdfinfo "$1" >/dev/null && pdffonts "$1" >/dev/null', "sh", str(f)],
                           needs=(which("pdfinfo"), which("pdffonts")))],
        },
        {
            "task": "render every page at 150 dpi",
            "files": pdfs(corpus / "render"),
            "ours": Side("ours", str(build / "tools" / "quirelet-render"),
                         lambda f, s: ["--dpi", "150", "--out", str(s / "ours-%d.png"), str(f)]),
            "peers": [
                Side("mutool draw", which("mutool"), lambda f, s: ["draw", "-q", "-r", "150", "-o", str(s / "mu-%d.png"), str(f)]),
                Side("pdftoppm", which("pdftoppm"), lambda f, s: ["-r", "150", "-png", str(f), str(s / "pp")]),
            ],
        },
        {
            "task": "text of every page",
            "files": pdfs(corpus / "text") + smallest_large,
            "ours": Side("ours", str(build / "apps" / "quirelet-cli" / "Vellumor-cli"), lambda f, s: ["text", str(f)]),
            "peers": [
                Side("pdftotext", which("pdftotext"), lambda f, s: [str(f), str(s / "pt.txt")]),
                Side("mutool draw -F txt", which("mutool"), lambda f, s: ["draw", "-q", "-F", "txt", "-o", str(s / "mu.txt"), str(f)]),
            ],
        },
    ]


def run_task(task, runs: int, scratch: Path):
    sides = [task["ours"]] + [peer for peer in task["peers"] if peer.available()]
    per_side = {side.name: {"seconds": 0.0, "peak_kb": 0, "failures": 0, "per_file": {}} for side in sides}
    for file in task["files"]:
        samples = {side.name: [] for side in sides}
        for _ in range(runs):
            for side in sides:  # alternated, so drift in the machine's load hits every side alike
                seconds, peak, code = measure(side.command(file, scratch), scratch)
                if code not in side.ok_codes:
                    per_side[side.name]["failures"] += 1
                samples[side.name].append((seconds, peak))
        for side in sides:
            median_seconds = statistics.median(s for s, _ in samples[side.name])
            per_side[side.name]["per_file"][f"{file.parent.name}/{file.name}"] = round(median_seconds, 4)
            per_side[side.name]["seconds"] += median_seconds
            per_side[side.name]["peak_kb"] = max(per_side[side.name]["peak_kb"],
                                                 int(statistics.median(p for _, p in samples[side.name])))
    return per_side


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--corpus", type=Path, default=Path(__file__).resolve().parent.parent.parent / "shared" / "corpus")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tasks", nargs="+", metavar="WORD")
    parser.add_argument("--out", type=Path)
    args = parser.parse_args()
    if not args.corpus.is_dir():
        print(f"compare: no corpus at {args.corpus}; whole-command comparisons skipped")
        return 0

    rows = []
    with tempfile.TemporaryDirectory() as scratch_dir:
        scratch = Path(scratch_dir)
        for task in tasks(args.build.resolve(), args.corpus.resolve()):
            if args.tasks and not any(word in task["task"] for word in args.tasks):
                continue
            if not task["files"]:
                print(f'compare: {task["task"]}: no files in the corpus; skipped')
                continue
            if not task["ours"].available():
                print(f'compare: {task["task"]}: our side ({task["ours"].program}) is not built yet; skipped')
                continue
            peers = [peer for peer in task["peers"] if peer.available()]
            missing = [peer.name for peer in task["peers"] if not peer.available()]
            if missing:
                print(f'compare: {task["task"]}: peers not installed: {", ".join(missing)}')
            if not peers:
                continue
            figures = run_task(task, args.runs, scratch)
            ours = figures["ours"]
            for peer in peers:
                theirs = figures[peer.name]
                rows.append({
                    "task": task["task"],
                    "files": len(task["files"]),
                    "runs": args.runs,
                    "ours_seconds": round(ours["seconds"], 4),
                    "ours_peak_mb": round(ours["peak_kb"] / 1024, 1),
                    "ours_failures": ours["failures"],
                    "peer": peer.name,
                    "peer_seconds": round(theirs["seconds"], 4),
                    "peer_peak_mb": round(theirs["peak_kb"] / 1024, 1),
                    "peer_failures": theirs["failures"],
                    "time_ratio": round(ours["seconds"] / theirs["seconds"], 3) if theirs["seconds"] else None,
                    "memory_ratio": round(ours["peak_kb"] / theirs["peak_kb"], 3) if theirs["peak_kb"] else None,
                    # Median seconds per file, ours then the peer's, to find where a ratio comes from.
                    "per_file": {name: [seconds, theirs["per_file"][name]] for name, seconds in ours["per_file"].items()},
                })

    header = f'{"task":34} {"files":>5} {"ours s":>9} {"peer":20} {"peer s":>9} {"time x":>7} {"ours MB":>8} {"peer MB":>8} {"mem x":>6}'
    print(header)
    print("-" * len(header))
    for row in rows:
        print(f'{row["task"]:34} {row["files"]:5} {row["ours_seconds"]:9.3f} {row["peer"]:20} {row["peer_seconds"]:9.3f} '
              f'{row["time_ratio"] or 0:7.2f} {row["ours_peak_mb"]:8.1f} {row["peer_peak_mb"]:8.1f} {row["memory_ratio"] or 0:6.2f}')
        if row["ours_failures"] or row["peer_failures"]:
            print(f'{"":34} failures: ours {row["ours_failures"]}, {row["peer"]} {row["peer_failures"]}')

    out = args.out or args.build / "compare" / (datetime.datetime.now().strftime("%Y%m%dT%H%M%S") + ".json")
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps({"time": datetime.datetime.now().isoformat(timespec="seconds"), "rows": rows}, indent=2))
    print(f"compare: figures written to {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
