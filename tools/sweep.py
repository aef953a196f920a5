#!/usr/bin/env python3
"""Runs every corpus file through quirelet-sweep-file, one child process per file with a time
limit, and prints a summary: files ok, failed with the engine's own errors, faults, crashes and
time-outs, and the slowest files. Crashes, faults and time-outs make the exit status 1.

    tools/sweep.py SWEEP_TOOL CORPUS_DIR [--timeout SECONDS] [--jobs N] [--report FILE.json]
"""
import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import time
from pathlib import Path

PASSWORD = re.compile(r'password that opens it: "([^"]*)"')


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


def sweep_one(tool: str, path: Path, relative: str, password, timeout: float) -> dict:
    command = [tool]
    if password is not None:
        command.append("--password=" + password)
    command.append(str(path))
    environment = dict(os.environ)
    environment.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
    environment.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    start = time.monotonic()
    try:
        run = subprocess.run(command, capture_output=True, timeout=timeout, env=environment)
    except subprocess.TimeoutExpired:
        return {"file": relative, "category": "timed out", "seconds": time.monotonic() - start, "stages": []}
    seconds = time.monotonic() - start
    stages = []
    for line in run.stdout.decode("utf-8", "replace").splitlines():
        parts = line.split("\t", 3)
        if len(parts) == 4:
            stages.append({"stage": parts[0], "outcome": parts[1], "ms": float(parts[2]), "detail": parts[3]})
    if run.returncode != 0:
        category = "crashed"
    elif any(stage["outcome"] == "fault" for stage in stages):
        category = "fault"
    elif any(stage["outcome"] == "failed" for stage in stages):
        category = "failed with specified errors"
    else:
        category = "ok"
    result = {"file": relative, "category": category, "seconds": seconds, "stages": stages}
    if category == "crashed":
        result["exit"] = run.returncode
        result["stderr_tail"] = run.stderr.decode("utf-8", "replace")[-4000:]
    return result


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("corpus", type=Path)
    parser.add_argument("--timeout", type=float, default=300.0)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--report", type=Path)
    args = parser.parse_args()

    if not args.corpus.is_dir():
        print(f"sweep: no corpus at {args.corpus}; nothing to sweep")
        return 0
    passwords = known_passwords(args.corpus)
    files = sorted(p for p in args.corpus.rglob("*.pdf") if p.is_file())
    # Largest first, so that the slow files do not all start at the end.
    files.sort(key=lambda p: p.stat().st_size, reverse=True)
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = []
        for path in files:
            relative = str(path.relative_to(args.corpus))
            futures.append(pool.submit(sweep_one, args.tool, path, relative, passwords.get(relative), args.timeout))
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
    print("slowest files:")
    for result in sorted(results, key=lambda r: -r["seconds"])[:10]:
        print(f'  {result["seconds"]:8.1f} s  {result["file"]}')
    bad = [r for r in results if r["category"] in ("fault", "crashed", "timed out")]
    for result in bad:
        print(f'\n{result["category"].upper()}: {result["file"]}')
        for stage in result["stages"]:
            if stage["outcome"] != "ok":
                print(f'  {stage["stage"]}: {stage["outcome"]}: {stage["detail"]}')
        if "stderr_tail" in result:
            print(result["stderr_tail"])
    if args.report:
        args.report.parent.mkdir(parents=True, exist_ok=True)
        args.report.write_text(json.dumps({"counts": counts, "files": results}, indent=2))
        print(f"sweep: report written to {args.report}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
