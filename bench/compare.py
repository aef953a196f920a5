#!/usr/bin/env python3
"""Whole-command comparisons with peer tools on the corpus, in one run.

For every task, each job (a file, or one page of a file) is processed by our command and by each
peer's, alternating the sides for several rounds (A B C, then C B A, ...: no side always runs
first or last); per job the median wall time, the median processor time (user + system of the
child and its children, from wait4) and the median peak memory (the child's maximum resident set
size) are kept. Every side states the threads it draws or reads with, and the table gives the
processor-time ratio beside the wall-time ratio, so that a side using more processors is not
mistaken for a faster one. One table is printed and the figures are written as JSON under
BUILD_DIR/compare/, so that runs can be compared.

    bench/compare.py BUILD_DIR [--corpus DIR] [--runs N] [--pages-per-doc N] [--large-pages N]
                     [--tasks WORD...] [--out FILE.json]

Figures per task, ours against each peer: the totals (sum of the medians of
every job, largest peak memory, their ratios); the median over jobs of the time per unit (a page
for the render tasks: a job's time divided by the pages it draws; a file for the others) with the
ratio of the two medians; the median over jobs of the peak memory, and the median and largest
per-job ratio of peak memories. "per_file" in the JSON has, for each file, the medians over its
jobs of the seconds per unit and of the peak memory in MB: ours, the peer's, ours, the peer's.

The tasks and the files they run on, chosen so that one run of the whole table finishes in minutes:
  load + full save, inspect   every document of large/ (eight long manuals, 260 to 2400 pages);
                              inspect against pdfinfo + pdffonts and against `mutool info`
                              (target: within 2x mutool's time and peak memory);
  draw render/, fonts/,       (the drawing target, one row per theme) single-threaded, uncompressed
  images/ and large/ pages,   output on every side, so that only drawing is compared: our
  150 dpi, uncompressed       tools/quirelet-render writing PAM to /dev/null, against `mutool draw -q
                              -r 150 -F pam -o /dev/null FILE A-B` and `pdftoppm -r 150 -f A -l B
                              FILE` writing PPM to standard output (discarded).
                              Jobs: every file of render/, fonts/ and images/ whole, and every document of large/ over
                              --large-pages consecutive pages from its middle (default 40; 0 draws the
                              whole documents, minutes per run and side), one process per job. Seconds
                              per page = a job's time / its pages; rows give the median per page and the
                              summed times. Target: median per page <= 1.0x mutool's;
  render every page, 150 dpi, (the PNG row, kept apart) every file of render/ (about 75 small files,
  PNG                         300 pages, covering the drawing features), single-threaded, all pages
                              of a file in one process on every side: our tools/quirelet-render
                              writing PNG ("%d" output name) against `mutool draw -q -r 150 -o
                              out%d.png FILE` and `pdftoppm -r 150 -png FILE prefix`. Target: median
                              over files of our seconds per page <= 1.5x mutool's, and the run's peak
                              memory (the largest peak of any file) <= 2x mutool's; files whose own
                              ratio is above 2x are listed by name under the row. PNG compression is
                              a large part of these times: the uncompressed row above is the fair
                              one for drawing;
  cli render, one page/call   (the command-line target) `Vellumor-cli render FILE --page N --dpi 150
                              --out x.png`, one process per page, against `mutool draw -q -r 150 -o
                              x.png FILE N` and `pdftoppm -r 150 -png -f N -l N FILE prefix`, on the
                              eight documents of large/ (largest file first) at --pages-per-doc
                              evenly spaced pages each (default 12, first and last page included):
                              every page of these 260-2400-page manuals would take hours across the
                              three tools. Target: median over pages of our wall time <= 1.5x
                              mutool's; the per-document medians show where a ratio comes from;
  cli render, one page/call,  the same pages and processes writing uncompressed pixels on every
  uncompressed                side (`--out x.pam`, `mutool draw -F pam -o x.pam`, pdftoppm's PPM
                              files), so that start-up, opening and drawing are what is compared.
                              Target: median per page <= 1.0x mutool's and peak memory <= 1.0x;
  text of every page          (the text target) the text/ folder (about 80 files, 1000 pages, many
                              scripts and font kinds) and every document of large/ (8,500 pages of
                              manuals, plots and forms), one process per file: our `Vellumor-cli text
                              FILE` printing every page, against `pdftotext FILE out.txt` and `mutool
                              draw -q -F txt -o out.txt FILE`. Target: summed wall time <= 0.67x
                              pdftotext's and <= 1.0x mutool's.
Besides the development tools, the product's own commands are timed in the same rounds:
`Vellumor-cli edit FILE --out x.pdf --full` beside quirelet-save, `Vellumor-cli info` beside
quirelet-inspect (it lists no fonts, so it does less than pdfinfo + pdffonts), and `Vellumor-cli run
--script` opening the file and calling `page_render` (PNG, 150 dpi) beside `Vellumor-cli render`.
mutool draws with `-c rgb`, the pixels ours draws (ours adds alpha). The "threads" column says what
each side works with: "1-4" reads a long document's text with up to four workers; judge such rows by
"cpu x". bench/cli_formats_compare.py compares `render` to PNG and PAM with mutool per theme on one
processor, and text recognition of a scan with ocrmypdf.
Page counts come from the corpus's manifest.tsv, or from `Vellumor-cli info` for a file it has
none for. A failed run (the exit status says so) is timed like the others and its job named under
"failed" in the JSON; "median_ratio_both_succeeded" is the median ratio over the other jobs. --tasks keeps the tasks whose name contains one of the words given: e.g.
`--tasks cli` for the command-line target alone, `--tasks draw` for the drawing target, `--tasks "render every"` for the PNG row.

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
from typing import NamedTuple, Optional


# A child forked from this interpreter inherits its resident size as the floor of its own peak
# (the kernel keeps the high-water mark across exec), so peaks are read through GNU time, whose
# child starts from a small process. Without it the peaks of small runs all read as this script's.
GNU_TIME = Path("/usr/bin/time").exists()


class Sample(NamedTuple):
    """One run of one side: wall seconds, processor seconds (user + system), peak resident kB and
    the bytes of the files it left in its scratch folder."""
    seconds: float
    cpu: float
    peak: int
    written: int = 0


def measure(command, scratch: Path):
    """A Sample and the exit status of one run of `command`."""
    report = scratch.parent / (scratch.name + ".peak")
    if GNU_TIME:
        command = ["/usr/bin/time", "-q", "-f", "%M", "-o", str(report)] + list(command)
    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=scratch)
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    child.returncode = os.waitstatus_to_exitcode(status)
    peak = usage.ru_maxrss
    # GNU time waits for the command, so the rusage of time covers the command's processor time.
    cpu = usage.ru_utime + usage.ru_stime
    if GNU_TIME:
        lines = report.read_text().split() if report.exists() else []
        peak = int(lines[-1]) if lines and lines[-1].isdigit() else peak
        report.unlink(missing_ok=True)
    written = 0
    for output in scratch.iterdir():  # a file's pages as PAM are hundreds of megabytes
        if output.is_file():
            written += output.stat().st_size
            output.unlink()
        else:
            shutil.rmtree(output)
    return Sample(seconds, cpu, peak, written), child.returncode


class Job(NamedTuple):
    """One call of every side: a file, the page to draw (None: the command does the whole file)
    and the units its time is divided by (the pages drawn, or 1 when the unit is the file).
    With `last`, the call draws the pages from `page` to `last`."""
    file: Path
    page: Optional[int]
    units: int
    last: Optional[int] = None


class Side:
    """One way of doing a task: a name, the program it needs and how to call it on a job."""

    def __init__(self, name, program, arguments, ok_codes=(0,), needs=(), threads="1"):
        self.name = name
        self.program = program
        self.arguments = arguments  # (job, scratch) -> argument list
        self.ok_codes = ok_codes
        self.needs = needs  # further programs the command runs
        self.threads = threads  # the threads it works with, as the table states them

    def available(self):
        programs = [self.program] + list(self.needs)
        return all(Path(p).is_file() and os.access(p, os.X_OK) for p in programs)

    def command(self, job: Job, scratch: Path):
        return [self.program] + self.arguments(job, scratch)


def pdfs(folder: Path):
    """The PDF files of one corpus folder, largest first."""
    return sorted(folder.glob("*.pdf"), key=lambda p: p.stat().st_size, reverse=True)


class PageCounts:
    """Page counts of corpus files: the manifest's, else what our `info` command says."""

    def __init__(self, corpus: Path, cli: Path):
        self.corpus = corpus
        self.cli = cli
        self.known = {}
        manifest = corpus / "manifest.tsv"
        if manifest.is_file():
            rows = [line.split("\t") for line in manifest.read_text(encoding="utf-8").splitlines()]
            column = rows[0].index("pages")
            self.known = {row[0]: int(row[column]) for row in rows[1:] if row[column].isdigit()}

    def __call__(self, file: Path) -> int:
        key = file.relative_to(self.corpus).as_posix()
        if key not in self.known:
            self.known[key] = 1
            try:
                info = subprocess.run([str(self.cli), "info", str(file)], capture_output=True, timeout=120)
                self.known[key] = max(1, int(json.loads(info.stdout)["pages"]))
            except (OSError, ValueError, KeyError, subprocess.TimeoutExpired):
                pass  # counted as one page: the file's figures stay, per file instead of per page
        return self.known[key]


def spread(count: int, wanted: int):
    """`wanted` page numbers from 1 to `count`, evenly spaced, the first and last included."""
    if count <= wanted:
        return list(range(1, count + 1))
    if wanted < 2:
        return [1][:wanted]
    return sorted({1 + round(i * (count - 1) / (wanted - 1)) for i in range(wanted)})


def middle_pages(count: int, wanted: int):
    """(first, last) of `wanted` consecutive pages from the middle of `count`; all when `wanted` is 0."""
    if wanted <= 0 or wanted >= count:
        return 1, count
    first = 1 + (count - wanted) // 2
    return first, first + wanted - 1


def page_render_script(job: Job, scratch: Path):
    """Arguments of `Vellumor-cli run` drawing the job's page with the product's own page_render
    tool (PNG at 150 dpi). The script lies beside the scratch folder, which is emptied after every run."""
    script = scratch.parent / (scratch.name + ".page_render.json")
    script.write_text(json.dumps([{"tool": "doc_open", "args": {"path": job.file.name}},
                                  {"tool": "page_render", "args": {"doc": 1, "page": job.page or 1, "dpi": 150}}]))
    return ["run", "--script", str(script), "--root", str(job.file.parent)]


def tasks(build: Path, corpus: Path, pages_per_doc: int, large_pages: int):
    large = pdfs(corpus / "large")
    cli = build / "apps" / "quirelet-cli" / "Vellumor-cli"
    pages = PageCounts(corpus, cli)

    def whole(files, per_page=False):
        return [Job(f, None, pages(f) if per_page else 1) for f in files]

    def which(name):
        return shutil.which(name) or f"/nonexistent/{name}"

    def page_range(files):
        jobs = []
        for f in files:
            count = pages(f)
            first, last = middle_pages(count, large_pages) if f.parent.name == "large" else (1, count)
            jobs.append(Job(f, first, last - first + 1, last))
        return jobs

    def uncompressed_drawing(name, jobs):
        return {
            "task": name,
            "unit": "page",
            "target": {"time": 1.0},
            "jobs": jobs,
            "ours": [Side("ours (pam)", str(build / "tools" / "quirelet-render"),
                          lambda j, s: ["--dpi", "150", "--format", "pam", "--pages", f"{j.page}-{j.last}",
                                        "--out", "/dev/null", str(j.file)])],
            "peers": [
                # RGB, as ours draws (ours adds an alpha byte to each pixel).
                Side("mutool draw", which("mutool"), lambda j, s: ["draw", "-q", "-r", "150", "-c", "rgb", "-F", "pam", "-o",
                                                                   "/dev/null", str(j.file), f"{j.page}-{j.last}"]),
                # Without an output name pdftoppm writes PPM to standard output, which is discarded.
                Side("pdftoppm", which("pdftoppm"), lambda j, s: ["-r", "150", "-f", str(j.page), "-l", str(j.last),
                                                                  str(j.file)]),
            ],
        }

    return [
        {
            "task": "load + full save",
            "jobs": lambda: whole(large),
            "ours": [Side("ours", str(build / "tools" / "quirelet-save"), lambda j, s: [str(j.file), str(s / "ours.pdf")]),
                     # The product's own command, which also opens the file as a session (inspection, scripts).
                     Side("edit --full", str(cli), lambda j, s: ["edit", str(j.file), "--out", str(s / "cli.pdf"), "--full"])],
            # qpdf exits with 3 when it wrote the file but had warnings.
            "peers": [Side("qpdf", which("qpdf"), lambda j, s: [str(j.file), str(s / "qpdf.pdf")], ok_codes=(0, 3))],
        },
        {
            "task": "inspect (info, fonts, outline...)",
            "jobs": lambda: whole(large),
            "ours": [Side("ours", str(build / "tools" / "quirelet-inspect"), lambda j, s: [str(j.file)]),
                     # The product's summary: it lists no fonts, so it does less than the peer pair.
                     Side("cli info", str(cli), lambda j, s: ["info", str(j.file)])],
            # The file name reaches the two programs as an argument, never as shell text.
            "peers": [Side("pdfinfo + pdffonts", "/bin/sh",
                           lambda j, s: ["-c", 'pdfinfo "$1" >/dev/null && pdffonts "$1" >/dev/null', "sh", str(j.file)],
                           needs=(which("pdfinfo"), which("pdffonts"))),
                      # Walks every page for its boxes, fonts and images; reads no annotations.
                      Side("mutool info", which("mutool"), lambda j, s: ["info", str(j.file)])],
        },
        uncompressed_drawing("draw render/ pages, 150 dpi, uncompressed", lambda: page_range(pdfs(corpus / "render"))),
        uncompressed_drawing("draw fonts/ pages, 150 dpi, uncompressed", lambda: page_range(pdfs(corpus / "fonts"))),
        uncompressed_drawing("draw images/ pages, 150 dpi, uncompressed", lambda: page_range(pdfs(corpus / "images"))),
        uncompressed_drawing("draw large/ pages, 150 dpi, uncompressed", lambda: page_range(large)),
        {
            "task": "render every page at 150 dpi, PNG",
            "unit": "page",
            "target": {"time": 1.5, "memory": 2.0},
            "jobs": lambda: whole(pdfs(corpus / "render"), per_page=True),
            "ours": [Side("ours (png)", str(build / "tools" / "quirelet-render"),
                          lambda j, s: ["--dpi", "150", "--out", str(s / "ours-%d.png"), str(j.file)])],
            "peers": [
                Side("mutool draw", which("mutool"), lambda j, s: ["draw", "-q", "-r", "150", "-c", "rgb", "-o",
                                                                   str(s / "mu-%d.png"), str(j.file)]),
                Side("pdftoppm", which("pdftoppm"), lambda j, s: ["-r", "150", "-png", str(j.file), str(s / "pp")]),
            ],
        },
        {
            "task": "cli render, one page per call, 150 dpi",
            "unit": "page",
            "target": {"time": 1.5},
            "jobs": lambda: [Job(f, n, 1) for f in large for n in spread(pages(f), pages_per_doc)],
            "ours": [Side("ours", str(cli), lambda j, s: ["render", str(j.file), "--page", str(j.page), "--dpi", "150",
                                                          "--out", str(s / "x.png")]),
                     # The same page through the product's automation: open the file, then page_render.
                     Side("run page_render", str(cli), page_render_script)],
            "peers": [
                Side("mutool draw", which("mutool"), lambda j, s: ["draw", "-q", "-r", "150", "-c", "rgb", "-o",
                                                                   str(s / "x.png"), str(j.file), str(j.page)]),
                Side("pdftoppm", which("pdftoppm"), lambda j, s: ["-r", "150", "-png", "-f", str(j.page), "-l", str(j.page),
                                                                  str(j.file), str(s / "pp")]),
            ],
        },
        {
            # The fair row for start-up and opening: no side compresses what it writes.
            "task": "cli render, one page per call, 150 dpi, uncompressed",
            "unit": "page",
            "target": {"time": 1.0, "memory": 1.0},
            "jobs": lambda: [Job(f, n, 1) for f in large for n in spread(pages(f), pages_per_doc)],
            "ours": [Side("ours (pam)", str(cli), lambda j, s: ["render", str(j.file), "--page", str(j.page), "--dpi",
                                                                "150", "--out", str(s / "x.pam")])],
            "peers": [
                Side("mutool draw", which("mutool"), lambda j, s: ["draw", "-q", "-r", "150", "-c", "rgb", "-F", "pam",
                                                                   "-o", str(s / "x.pam"), str(j.file), str(j.page)]),
                # With a prefix pdftoppm writes one PPM file per page.
                Side("pdftoppm", which("pdftoppm"), lambda j, s: ["-r", "150", "-f", str(j.page), "-l", str(j.page),
                                                                  str(j.file), str(s / "pp")]),
            ],
        },
        whole_document_text(cli, lambda: whole(pdfs(corpus / "text") + large), which),
    ]


def whole_document_text(cli: Path, jobs, which):
    """The text row: every page of whole documents, one process per file on every side, judged
    on the summed wall time against each peer (the medians of single files are mostly start-up)."""
    return {
        "task": "text of every page",
        "jobs": jobs,
        "total_targets": {"pdftotext": 0.67, "mutool draw -F txt": 1.0},
        # Long documents are read by up to four workers: the processor-time ratio is the fair one.
        "ours": [Side("ours", str(cli), lambda j, s: ["text", str(j.file)], threads="1-4")],
        "peers": [
            Side("pdftotext", which("pdftotext"), lambda j, s: [str(j.file), str(s / "pt.txt")]),
            Side("mutool draw -F txt", which("mutool"), lambda j, s: ["draw", "-q", "-F", "txt", "-o", str(s / "mu.txt"), str(j.file)]),
        ],
    }


def total_time_target(task, row, peer: str):
    """The row's target on summed time against `peer`, where the task sets one."""
    limit = task.get("total_targets", {}).get(peer)
    if limit is not None:
        row["target"] = {"total_time": limit, "met": row["time_ratio"] is not None and row["time_ratio"] <= limit}


def drop_from_page_cache(programs):
    """Has every program read again from disk by its next run.

    How much of a program a run maps depends on how its file came into the page cache: a freshly
    linked one and one read ahead from disk are held in pieces of different sizes, and a run maps
    a touched piece whole. Dropped first, every side's program starts from the same state."""
    os.sync()
    for program in programs:
        try:
            descriptor = os.open(program, os.O_RDONLY)
        except OSError:
            continue
        try:
            os.posix_fadvise(descriptor, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(descriptor)


def round_order(sides, round_number: int):
    """The sides in the order of one round: forwards, then backwards, in turn."""
    return list(sides) if round_number % 2 == 0 else list(reversed(sides))


def median_sample(samples):
    return Sample(statistics.median(s.seconds for s in samples), statistics.median(s.cpu for s in samples),
                  statistics.median(s.peak for s in samples), statistics.median(s.written for s in samples))


def run_task(sides, jobs, runs: int, scratch: Path):
    """Per side: the median Sample of every job, in the order of `jobs`, and the failed runs."""
    figures = {side.name: {"medians": [], "failed": [], "threads": side.threads} for side in sides}
    drop_from_page_cache(os.path.realpath(side.program) for side in sides)
    for job in jobs:
        samples = {side.name: [] for side in sides}
        for round_number in range(runs):
            # Alternated, so drift in the machine's load hits every side alike.
            for side in round_order(sides, round_number):
                sample, code = measure(side.command(job, scratch), scratch)
                if code not in side.ok_codes:
                    figures[side.name]["failed"].append(job_name(job))
                samples[side.name].append(sample)
        for side in sides:
            figures[side.name]["medians"].append(median_sample(samples[side.name]))
    return figures


def label(job: Job):
    return f"{job.file.parent.name}/{job.file.name}"


def job_name(job: Job):
    if job.last is not None:
        return label(job) + f" pages {job.page}-{job.last}"
    return label(job) + (f" page {job.page}" if job.page else "")


def ratio(a, b):
    return round(a / b, 3) if b else None


def file_medians(rows):
    """[ours seconds per unit, the peer's, ours peak MB, the peer's], medians over a file's jobs."""
    seconds_ours, seconds_theirs, peak_ours, peak_theirs = (statistics.median(column) for column in zip(*rows))
    return [round(seconds_ours, 4), round(seconds_theirs, 4), round(peak_ours / 1024, 1), round(peak_theirs / 1024, 1)]


def compare(task, jobs, runs, ours, theirs):
    """One row of the table: our side's figures against one peer's."""
    unit = task.get("unit", "file")
    ours_unit, theirs_unit = ([m.seconds / job.units for job, m in zip(jobs, side["medians"])] for side in (ours, theirs))
    ours_peak, theirs_peak = [m.peak for m in ours["medians"]], [m.peak for m in theirs["medians"]]
    memory_ratios = [o / t for o, t in zip(ours_peak, theirs_peak) if t]
    per_file = {}
    for job, *figures in zip(jobs, ours_unit, theirs_unit, ours_peak, theirs_peak):
        per_file.setdefault(label(job), []).append(figures)  # one row per job of the file
    row = {
        "task": task["task"],
        "ours": ours["name"],
        "peer": theirs["name"],
        "unit": unit,
        "files": len(per_file),
        "jobs": len(jobs),
        "units": sum(job.units for job in jobs),
        "runs": runs,
        "ours_threads": ours["threads"],
        "peer_threads": theirs["threads"],
        "ours_seconds": round(sum(m.seconds for m in ours["medians"]), 4),
        "peer_seconds": round(sum(m.seconds for m in theirs["medians"]), 4),
        "ours_cpu_seconds": round(sum(m.cpu for m in ours["medians"]), 4),
        "peer_cpu_seconds": round(sum(m.cpu for m in theirs["medians"]), 4),
        "ours_peak_mb": round(max(ours_peak) / 1024, 1),
        "peer_peak_mb": round(max(theirs_peak) / 1024, 1),
        "ours_failures": len(ours["failed"]),
        "peer_failures": len(theirs["failed"]),
        "failed": {side["name"]: sorted(set(side["failed"])) for side in (ours, theirs)},
        f"ours_median_s_per_{unit}": round(statistics.median(ours_unit), 4),
        f"peer_median_s_per_{unit}": round(statistics.median(theirs_unit), 4),
        "ours_peak_median_mb": round(statistics.median(ours_peak) / 1024, 1),
        "peer_peak_median_mb": round(statistics.median(theirs_peak) / 1024, 1),
        "memory_ratio_median": round(statistics.median(memory_ratios), 3) if memory_ratios else None,
        "memory_ratio_max": round(max(memory_ratios), 3) if memory_ratios else None,
        # Per file, to find where a ratio comes from.
        "per_file": {name: file_medians(rows) for name, rows in per_file.items()},
    }
    row["time_ratio"] = ratio(row["ours_seconds"], row["peer_seconds"])
    row["cpu_ratio"] = ratio(row["ours_cpu_seconds"], row["peer_cpu_seconds"])
    row["memory_ratio"] = ratio(row["ours_peak_mb"], row["peer_peak_mb"])
    row["median_ratio"] = ratio(row[f"ours_median_s_per_{unit}"], row[f"peer_median_s_per_{unit}"])
    # A side that gives up on a file does less work: the same ratio over the jobs both sides did.
    failed = set(ours["failed"]) | set(theirs["failed"])
    done = [i for i, job in enumerate(jobs) if job_name(job) not in failed]
    row["median_ratio_both_succeeded"] = ratio(statistics.median(ours_unit[i] for i in done),
                                               statistics.median(theirs_unit[i] for i in done)) if done else None
    target = task.get("target")
    if target and theirs["name"] == "mutool draw":
        met = row["median_ratio"] is not None and row["median_ratio"] <= target["time"]
        if "memory" in target:
            met = met and row["memory_ratio"] is not None and row["memory_ratio"] <= target["memory"]
            row["memory_above_target"] = sorted(
                name for name, (_, _, ours_mb, peer_mb) in row["per_file"].items()
                if peer_mb and ours_mb / peer_mb > target["memory"])
        row["target"] = dict(target, met=met)
    total_time_target(task, row, theirs["name"])
    return row


def print_table(rows):
    header = (f'{"task":40} {"ours":11} {"peer":19} {"threads":>7} {"jobs":>4} {"median per":>10} {"ours s":>8} {"peer s":>8}'
              f' {"x":>5} {"total x":>7} {"cpu x":>6} {"ours MB":>7} {"peer MB":>7} {"mem x med":>9} {"max":>5}')
    print(header)
    print("-" * len(header))
    for row in rows:
        unit = row["unit"]
        threads = f'{row["ours_threads"]}/{row["peer_threads"]}'
        print(f'{row["task"]:40} {row["ours"]:11} {row["peer"]:19} {threads:>7} {row["jobs"]:4} {unit:>10} '
              f'{row[f"ours_median_s_per_{unit}"]:8.3f} {row[f"peer_median_s_per_{unit}"]:8.3f} {row["median_ratio"] or 0:5.2f} '
              f'{row["time_ratio"] or 0:7.2f} {row["cpu_ratio"] or 0:6.2f} {row["ours_peak_median_mb"]:7.1f} '
              f'{row["peer_peak_median_mb"]:7.1f} {row["memory_ratio_median"] or 0:9.2f} {row["memory_ratio_max"] or 0:5.2f}')
        if row["ours_failures"] or row["peer_failures"]:
            print(f'{"":40} failed runs: ours {row["ours_failures"]}, {row["peer"]} {row["peer_failures"]} ("failed" in the JSON)')
        if "target" in row:
            target = row["target"]
            wanted = (f'summed time <= {target["total_time"]}x' if "total_time" in target else
                      f'median per {unit} <= {target["time"]}x' + (f', peak memory of the run <= {target["memory"]}x'
                                                                   if "memory" in target else ""))
            print(f'{"":40} target ({wanted}): {"met" if target["met"] else "NOT met"}')
            if row.get("memory_above_target"):
                print(f'{"":40} files above {target["memory"]}x memory: {", ".join(row["memory_above_target"])}')
    print('("threads": ours/the peer\'s; "median per": median over jobs of wall seconds per unit, ours then the peer\'s, '
          '"x" their ratio; "total x": ratio of summed wall times; "cpu x": ratio of summed processor times (user + '
          'system); MB: median peak memory per job; "mem x": median and largest per-job peak memory ratio)')


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--corpus", type=Path, default=Path(__file__).resolve().parent.parent.parent / "shared" / "corpus")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--pages-per-doc", type=int, default=12)
    parser.add_argument("--large-pages", type=int, default=40)
    parser.add_argument("--tasks", nargs="+", metavar="WORD")
    parser.add_argument("--out", type=Path)
    args = parser.parse_args()
    if not args.corpus.is_dir():
        print(f"compare: no corpus at {args.corpus}; whole-command comparisons skipped")
        return 0

    rows = []
    with tempfile.TemporaryDirectory() as scratch_dir:
        scratch = Path(scratch_dir)
        for task in tasks(args.build.resolve(), args.corpus.resolve(), args.pages_per_doc, args.large_pages):
            if args.tasks and not any(word in task["task"] for word in args.tasks):
                continue
            ours = [side for side in task["ours"] if side.available()]
            if not ours:
                print(f'compare: {task["task"]}: our side ({task["ours"][0].program}) is not built yet; skipped')
                continue
            peers = [peer for peer in task["peers"] if peer.available()]
            missing = [peer.name for peer in task["peers"] if not peer.available()]
            if missing:
                print(f'compare: {task["task"]}: peers not installed: {", ".join(missing)}')
            jobs = task["jobs"]()
            if not jobs:
                print(f'compare: {task["task"]}: no files in the corpus; skipped')
                continue
            if not peers:
                continue
            figures = run_task(ours + peers, jobs, args.runs, scratch)
            for side in ours:
                for peer in peers:
                    rows.append(compare(task, jobs, args.runs, dict(figures[side.name], name=side.name),
                                        dict(figures[peer.name], name=peer.name)))

    print_table(rows)
    out = args.out or args.build / "compare" / (datetime.datetime.now().strftime("%Y%m%dT%H%M%S") + ".json")
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps({"time": datetime.datetime.now().isoformat(timespec="seconds"), "rows": rows}, indent=2))
    print(f"compare: figures written to {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
