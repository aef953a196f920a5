#!/usr/bin/env python3
"""Runs every corpus file through quirelet-sweep-file, one child process per file with a time
limit, and prints a summary: files ok, failed with the engine's own errors, faults, crashes and
time-outs, and the slowest files. Crashes, faults and time-outs make the exit status 1.

Each file is also saved as the program saves it (the engine's full rewrite, and an incremental
update after an edit of the title), and qpdf judges every output against the original: an output
with fewer pages, or with a `qpdf --check` error the original does not have, is a fault of the
save. Pages are counted by qpdf on both sides, so that
a page tree kept as the file had it (one qpdf cannot count, say) is not taken for a loss; the
output is held to the smaller of that count and the pages the engine loaded, since qpdf counts a
kid that is no object as a page of its own and a save drops such kids. The words of every page
are read before and after each save, by pdftotext (where installed) and by the command line's
`text` (with --cli): an output whose words differ from the original's, as the same reader reads
them, is a fault of the save too, unless that reader found no words in the original or the engine
laid a dynamic XFA form out into pages (those are listed apart). The time limit covers a file's saves and checks as well; a peer
reader that takes longer than a minute on a file (pdftotext loops on some) counts as unable to
read it, so its words judge nothing there.
Without qpdf, or with --no-saves, the saves are skipped; with --saves-only, the saves and their
checks are all that runs.

    tools/sweep.py SWEEP_TOOL CORPUS_DIR [--timeout SECONDS] [--jobs N] [--report FILE.json]
                   [--cli VELLUMOR_CLI] [--no-saves | --saves-only]
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PASSWORD = re.compile(r'password that opens it: "([^"]*)"')
ENGINE_PAGES = re.compile(r"^(\d+) pages")
SAVE_STAGE_PREFIX = "save-"
FEWER_PAGES = "fewer pages"
NEW_QPDF_ERROR = "new qpdf --check error"
OTHER_WORDS = "other words"
OUR_READER = "text"
XFA_LAID_OUT = "XFA form laid out"
PEER_READ_SECONDS = 60.0


class OutOfTime(Exception):
    """The file's time limit ran out during its checks."""


def known_passwords(corpus: Path) -> dict:
    """File (relative to the corpus) -> the password the manifest says opens it."""
    passwords = {}
    manifest = corpus / "manifest.tsv"
    if not manifest.exists():
        return passwords
    with manifest.open(encoding="utf-8", errors="replace") as lines:
        header = next(lines).rstrip("\n").split("\t")
        path_at, notes_at = header.index("path"), header.index("notes")
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if len(fields) <= notes_at:
                continue
            found = PASSWORD.search(fields[notes_at])
            if found:
                passwords[fields[path_at]] = found.group(1)
    return passwords


def run_within(command, deadline: float, env=None):
    remaining = deadline - time.monotonic()
    if remaining <= 0:
        raise OutOfTime()
    try:
        return subprocess.run(command, capture_output=True, timeout=remaining, env=env)
    except subprocess.TimeoutExpired:
        raise OutOfTime() from None


def qpdf_reading(path: Path, password, deadline: float) -> dict:
    """qpdf's verdict on a file ("clean", "warnings" or "errors", with the first error) and its
    page count (None when qpdf cannot count the pages)."""
    given = [] if password is None else ["--password=" + password]
    check = run_within(["qpdf", "--check", *given, str(path)], deadline)
    verdict = {0: "clean", 3: "warnings"}.get(check.returncode, "errors")
    reading = {"verdict": verdict}
    if verdict == "errors":
        messages = (check.stderr + check.stdout).decode("utf-8", "replace").splitlines()
        reading["error"] = next((line for line in messages if "error" in line.lower()), messages[0] if messages else "")
    count = run_within(["qpdf", "--show-npages", *given, str(path)], deadline)
    words = count.stdout.decode("utf-8", "replace").split()
    reading["pages"] = int(words[-1]) if count.returncode in (0, 3) and words and words[-1].isdigit() else None
    return reading


def word_readers(cli) -> dict:
    """Reader name -> the command that prints a file's text, given the path and the password."""
    readers = {}
    if shutil.which("pdftotext") is not None:
        readers["pdftotext"] = lambda path, password: ["pdftotext", "-q", "-enc", "UTF-8",
                                                       *([] if password is None else ["-upw", password]),
                                                       str(path), "-"]
    if cli is not None:
        readers[OUR_READER] = lambda path, password: [str(cli), "text", str(path),
                                                  *([] if password is None else ["--password", password])]
    return readers


def words_read(readers: dict, path: Path, password, deadline: float) -> dict:
    """Reader name -> the words it reads in the file, in order; None where it cannot read it.
    Our own reader has the file's whole time limit; a peer is given at most PEER_READ_SECONDS."""
    words = {}
    for name, command in readers.items():
        peer = name != OUR_READER
        try:
            run = run_within(command(path, password), min(deadline, time.monotonic() + PEER_READ_SECONDS)
                             if peer else deadline)
        except OutOfTime:
            if not peer or time.monotonic() >= deadline:
                raise
            words[name] = None
            continue
        words[name] = run.stdout.decode("utf-8", "replace").split() if run.returncode == 0 else None
    return words


def word_faults(before: dict, after: dict) -> list:
    """One fault per reader that reads words in the original but other words in the output. An
    original where a reader finds no words has none to lose (a repaired page tree often shows
    words there that were unreachable before)."""
    faults = []
    for name, original in before.items():
        output = after.get(name)
        if not original or output == original:
            continue
        if output is None:
            faults.append(f"{OTHER_WORDS} ({name}): the output cannot be read")
            continue
        at = next((i for i, (a, b) in enumerate(zip(original, output)) if a != b), min(len(original), len(output)))
        was = original[at] if at < len(original) else "<end>"
        now = output[at] if at < len(output) else "<end>"
        faults.append(f"{OTHER_WORDS} ({name}): {len(output)} words of {len(original)}, "
                      f"word {at + 1} {was!r} reads {now!r}")
    return faults


def judge_saves(path: Path, folder: Path, stages: list, password, deadline: float, readers: dict) -> list:
    """qpdf's reading of every save the tool wrote and the words read in it, with the faults found
    against the original."""
    saves = []
    original = None
    original_words = None
    for stage in stages:
        if not stage["stage"].startswith(SAVE_STAGE_PREFIX) or stage["outcome"] != "ok":
            continue
        if original is None:
            original = qpdf_reading(path, password, deadline)
            original_words = words_read(readers, path, password, deadline)
        engine_pages = ENGINE_PAGES.match(stage["detail"])
        engine_pages = int(engine_pages.group(1)) if engine_pages else None
        kind = stage["stage"][len(SAVE_STAGE_PREFIX):]
        output = qpdf_reading(folder / (stage["stage"] + ".pdf"), password, deadline)
        counts = [count for count in (original["pages"], engine_pages) if count is not None]
        expected = min(counts) if counts else None
        faults = []
        if expected is not None and (output["pages"] or 0) < expected:
            faults.append(f'{FEWER_PAGES}: {output["pages"]} of {expected}')
        if output["verdict"] == "errors" and original["verdict"] != "errors":
            faults.append(f'{NEW_QPDF_ERROR}: {output["error"]}')
        changed = word_faults(original_words, words_read(readers, folder / (stage["stage"] + ".pdf"), password,
                                                         deadline))
        # A dynamic XFA form is laid out into new pages when the engine opens it: its words are
        # the form's, not the placeholder page's, by design.
        laid_out = XFA_LAID_OUT in stage["detail"]
        if not laid_out:
            faults += changed
        saves.append({"kind": kind, "original": original, "engine_pages": engine_pages, "output": output,
                      "faults": faults, "xfa_words": changed if laid_out else []})
    return saves


def sweep_one(tool: str, path: Path, relative: str, password, timeout: float, with_saves: bool,
              saves_only: bool, readers: dict) -> dict:
    start = time.monotonic()
    deadline = start + timeout
    with tempfile.TemporaryDirectory(prefix="quirelet-sweep-") as folder:
        command = [tool]
        if password is not None:
            command.append("--password=" + password)
        if with_saves:
            command.append("--save-dir=" + folder)
            if saves_only:
                command.append("--saves-only")
        command.append(str(path))
        environment = dict(os.environ)
        environment.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
        environment.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
        try:
            run = run_within(command, deadline, environment)
        except OutOfTime:
            return {"file": relative, "category": "timed out", "seconds": time.monotonic() - start, "stages": []}
        stages = []
        for line in run.stdout.decode("utf-8", "replace").splitlines():
            parts = line.split("\t", 3)
            if len(parts) == 4:
                stages.append({"stage": parts[0], "outcome": parts[1], "ms": float(parts[2]), "detail": parts[3]})
        saves = []
        if run.returncode == 0 and with_saves:
            try:
                saves = judge_saves(path, Path(folder), stages, password, deadline, readers)
            except OutOfTime:
                return {"file": relative, "category": "timed out", "seconds": time.monotonic() - start,
                        "stages": stages}
    seconds = time.monotonic() - start
    if run.returncode != 0:
        category = "crashed"
    elif any(stage["outcome"] == "fault" for stage in stages) or any(save["faults"] for save in saves):
        category = "fault"
    elif any(stage["outcome"] == "failed" for stage in stages):
        category = "failed with specified errors"
    else:
        category = "ok"
    result = {"file": relative, "category": category, "seconds": seconds, "stages": stages, "saves": saves}
    if category == "crashed":
        result["exit"] = run.returncode
        result["stderr_tail"] = run.stderr.decode("utf-8", "replace")[-4000:]
    return result


def print_save_summary(results: list) -> None:
    saves = [save for result in results for save in result.get("saves", [])]
    by_kind = {}
    for save in saves:
        by_kind[save["kind"]] = by_kind.get(save["kind"], 0) + 1
    refused = sum(1 for result in results for stage in result["stages"]
                  if stage["stage"].startswith(SAVE_STAGE_PREFIX) and stage["outcome"] == "failed")
    kinds = ", ".join(f"{kind} {count}" for kind, count in sorted(by_kind.items()))
    print(f"saves checked with qpdf: {len(saves)} ({kinds or 'none'}); {refused} refused with specified errors")
    for fault_kind in (FEWER_PAGES, NEW_QPDF_ERROR, OTHER_WORDS):
        files = sorted({result["file"] for result in results for save in result.get("saves", [])
                        if any(fault.startswith(fault_kind) for fault in save["faults"])})
        faults = sum(1 for save in saves for fault in save["faults"] if fault.startswith(fault_kind))
        print(f"  {fault_kind:30} {faults} saves in {len(files)} files")
        for file in files:
            print(f"    {file}")
    laid_out = sorted({result["file"] for result in results for save in result.get("saves", [])
                       if save.get("xfa_words")})
    if laid_out:
        print(f"  other words where an XFA form was laid out into pages (not faults): {len(laid_out)} files")
        for file in laid_out:
            print(f"    {file}")


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("corpus", type=Path)
    parser.add_argument("--timeout", type=float, default=300.0)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--report", type=Path)
    parser.add_argument("--cli", type=Path, help="the command line, whose `text` reads the words of each save")
    choice = parser.add_mutually_exclusive_group()
    choice.add_argument("--no-saves", action="store_true")
    choice.add_argument("--saves-only", action="store_true")
    args = parser.parse_args()

    if not args.corpus.is_dir():
        print(f"sweep: no corpus at {args.corpus}; nothing to sweep")
        return 0
    with_saves = not args.no_saves and shutil.which("qpdf") is not None
    if not args.no_saves and not with_saves:
        if args.saves_only:
            print("sweep: no qpdf to judge the saves with; nothing to sweep")
            return 1
        print("sweep: no qpdf to judge the saves with; the saves are skipped")
    readers = word_readers(args.cli) if with_saves else {}
    if with_saves:
        print(f"sweep: words of each save read by {', '.join(readers) or 'no reader (no pdftotext, no --cli)'}")
    passwords = known_passwords(args.corpus)
    files = sorted(p for p in args.corpus.rglob("*.pdf") if p.is_file())
    # Largest first, so that the slow files do not all start at the end.
    files.sort(key=lambda p: p.stat().st_size, reverse=True)
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = []
        for path in files:
            relative = str(path.relative_to(args.corpus))
            futures.append(pool.submit(sweep_one, args.tool, path, relative, passwords.get(relative), args.timeout,
                                       with_saves, args.saves_only, readers))
        for future in concurrent.futures.as_completed(futures):
            results.append(future.result())

    results.sort(key=lambda r: r["file"])
    counts = {}
    for result in results:
        counts[result["category"]] = counts.get(result["category"], 0) + 1
    print(f"sweep: {len(results)} files")
    for category in ("ok", "failed with specified errors", "fault", "crashed", "timed out"):
        print(f"  {category:30} {counts.get(category, 0)}")
    errors = {}
    for result in results:
        for stage in result["stages"]:
            if stage["outcome"] == "failed":
                key = f'{stage["stage"]}: {stage["detail"]}'
                errors[key] = errors.get(key, 0) + 1
    if errors:
        print("specified errors met:")
        for key, count in sorted(errors.items(), key=lambda item: -item[1]):
            print(f"  {count:5} x {key}")
    if with_saves:
        print_save_summary(results)
    print("slowest files:")
    for result in sorted(results, key=lambda r: -r["seconds"])[:10]:
        print(f'  {result["seconds"]:8.1f} s  {result["file"]}')
    bad = [r for r in results if r["category"] in ("fault", "crashed", "timed out")]
    for result in bad:
        print(f'\n{result["category"].upper()}: {result["file"]}')
        for stage in result["stages"]:
            if stage["outcome"] != "ok":
                print(f'  {stage["stage"]}: {stage["outcome"]}: {stage["detail"]}')
        for save in result.get("saves", []):
            for fault in save["faults"]:
                print(f'  save {save["kind"]}: {fault}')
        if "stderr_tail" in result:
            print(result["stderr_tail"])
    if args.report:
        args.report.parent.mkdir(parents=True, exist_ok=True)
        args.report.write_text(json.dumps({"counts": counts, "files": results}, indent=2))
        print(f"sweep: report written to {args.report}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
