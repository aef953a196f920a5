#!/usr/bin/env python3
"""Page images and text recognition of the command-line program against the peers, on one processor.

Two comparisons, each run side against side with the machinery of compare.py (sides alternated
round by round, medians of the rounds per job, processor time from wait4 beside wall time):

  render, per theme    `Vellumor-cli render FILE --page N --dpi D --out x.png` and `--out x.pam`
                       against `mutool draw -q -r D -c rgb -o x.png FILE N` and `-c rgba -F pam`
                       (each side's PAM is RGB_ALPHA, four bytes a pixel), one process
                       per page, each pinned to the same single processor with `taskset -c CPU` (so
                       neither side draws or compresses on more than one thread). The pages are
                       --pages-per-file evenly spaced pages of --files-per-theme files of each corpus
                       theme folder (largest files first). Rows give, per theme and format, the summed
                       wall and processor seconds of both sides and their ratios, the median and the
                       largest per-page ratio of processor time, and for PNG the median and largest
                       ratio of the file sizes. Targets: PNG processor time <= 0.8x mutool's, PAM
                       <= 0.7x, on every theme.
  ocr of a scan        a --ocr-pages page scan made by our own program (pages of a corpus manual
                       drawn at 300 dpi to PNG, put together with doc_create from images), recognised
                       by `Vellumor-cli run ocr_recognize_files` against `ocrmypdf --jobs N`, both
                       pinned to the same N processors (default: all this process may use). The row
                       gives wall and processor seconds and the words each side found (pdftotext of
                       the peer's output, our tool's own count). Skipped when ocrmypdf is not
                       installed.

    bench/cli_formats_compare.py BUILD_DIR [--corpus DIR] [--runs N] [--themes NAME...]
                                 [--files-per-theme N] [--pages-per-file N] [--dpi D] [--cpu C]
                                 [--ocr-pages N] [--ocr-jobs N] [--no-ocr] [--no-render] [--out FILE.json]

Nothing here is a test: the figures are printed and kept as JSON under BUILD_DIR/compare/.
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
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare  # noqa: E402  (the shared timing machinery beside this script)

THEMES = ["render", "fonts", "images", "large", "annots", "forms", "structure", "text"]
TASKSET = shutil.which("taskset") or "/usr/bin/taskset"
MUTOOL = shutil.which("mutool") or "/nonexistent/mutool"


def pinned(cpus: str, program: str):
    """A Side program and argument prefix that runs `program` on the processors `cpus` only."""
    return TASKSET, ["-c", cpus, program]


def render_sides(cli: Path, cpu: str, dpi: str, fmt: str):
    """Ours and mutool's side for one output format ("png" or "pam")."""
    taskset, prefix = pinned(cpu, str(cli))
    ours = compare.Side(f"ours ({fmt})", taskset,
                        lambda j, s: prefix + ["render", str(j.file), "--page", str(j.page), "--dpi", dpi,
                                               "--out", str(s / f"x.{fmt}")],
                        needs=(str(cli),))
    _, mu_prefix = pinned(cpu, MUTOOL)
    # mutool writes PNG by the output name's extension and PAM only when told. Our PAM is always
    # RGB_ALPHA, so mutool's is too: with -c rgb it would write a quarter fewer bytes.
    mu_format = ["-c", "rgba", "-F", "pam"] if fmt == "pam" else ["-c", "rgb"]
    mutool = compare.Side(f"mutool ({fmt})", taskset,
                          lambda j, s: mu_prefix + ["draw", "-q", "-r", dpi] + mu_format +
                          ["-o", str(s / f"x.{fmt}"), str(j.file), str(j.page)],
                          needs=(MUTOOL,))
    return ours, mutool


def theme_jobs(corpus: Path, theme: str, pages: compare.PageCounts, files: int, per_file: int):
    chosen = compare.pdfs(corpus / theme)[:files]
    return [compare.Job(f, n, 1) for f in chosen for n in compare.spread(pages(f), per_file)]


def ratio_figures(ours, theirs):
    """Median and largest of the per-job ratios ours / theirs, over jobs where theirs is positive."""
    ratios = [o / t for o, t in zip(ours, theirs) if t > 0]
    if not ratios:
        return None, None
    return round(statistics.median(ratios), 3), round(max(ratios), 3)


def render_rows(args, cli: Path, corpus: Path, scratch: Path):
    pages = compare.PageCounts(corpus, cli)
    rows = []
    for theme in args.themes:
        jobs = theme_jobs(corpus, theme, pages, args.files_per_theme, args.pages_per_file)
        if not jobs:
            print(f"cli_formats_compare: {theme}/: no files; skipped")
            continue
        for fmt, target in (("png", 0.8), ("pam", 0.7)):
            ours, mutool = render_sides(cli, args.cpu, str(args.dpi), fmt)
            figures = compare.run_task([ours, mutool], jobs, args.runs, scratch)
            mine, theirs = figures[ours.name]["medians"], figures[mutool.name]["medians"]
            row = {
                "theme": theme,
                "format": fmt,
                "pages": len(jobs),
                "runs": args.runs,
                "ours_seconds": round(sum(m.seconds for m in mine), 3),
                "mutool_seconds": round(sum(m.seconds for m in theirs), 3),
                "ours_cpu_seconds": round(sum(m.cpu for m in mine), 3),
                "mutool_cpu_seconds": round(sum(m.cpu for m in theirs), 3),
                "failed": {ours.name: sorted(set(figures[ours.name]["failed"])),
                           mutool.name: sorted(set(figures[mutool.name]["failed"]))},
            }
            row["time_ratio"] = compare.ratio(row["ours_seconds"], row["mutool_seconds"])
            row["cpu_ratio"] = compare.ratio(row["ours_cpu_seconds"], row["mutool_cpu_seconds"])
            row["cpu_ratio_median"], row["cpu_ratio_max"] = ratio_figures([m.cpu for m in mine], [m.cpu for m in theirs])
            worst = max(range(len(jobs)), key=lambda i: mine[i].cpu / theirs[i].cpu if theirs[i].cpu else 0)
            row["slowest_page"] = compare.job_name(jobs[worst])
            if fmt == "png":
                row["size_ratio_median"], row["size_ratio_max"] = ratio_figures([m.written for m in mine],
                                                                                [m.written for m in theirs])
            row["target"] = {"cpu": target, "met": row["cpu_ratio"] is not None and row["cpu_ratio"] <= target}
            rows.append(row)
    return rows


def print_render_rows(rows):
    header = (f'{"theme":10} {"fmt":4} {"pages":>5} {"ours s":>8} {"mu s":>8} {"x":>5} {"ours cpu":>8} {"mu cpu":>8}'
              f' {"cpu x":>6} {"med":>5} {"max":>5} {"size med":>8} {"max":>5}  target')
    print(header)
    print("-" * len(header))
    for r in rows:
        size = f'{r.get("size_ratio_median") or 0:8.2f} {r.get("size_ratio_max") or 0:5.2f}' if r["format"] == "png" else f'{"":8} {"":5}'
        met = "met" if r["target"]["met"] else "NOT met"
        print(f'{r["theme"]:10} {r["format"]:4} {r["pages"]:5} {r["ours_seconds"]:8.2f} {r["mutool_seconds"]:8.2f} '
              f'{r["time_ratio"] or 0:5.2f} {r["ours_cpu_seconds"]:8.2f} {r["mutool_cpu_seconds"]:8.2f} '
              f'{r["cpu_ratio"] or 0:6.2f} {r["cpu_ratio_median"] or 0:5.2f} {r["cpu_ratio_max"] or 0:5.2f} {size}  '
              f'cpu <= {r["target"]["cpu"]}x: {met}')
        failed = [name for names in r["failed"].values() for name in names]
        if failed:
            print(f'{"":10} failed: {", ".join(failed)}')
    print('(one processor each side; "x": summed wall time ratio, "cpu x": summed processor time ratio, "med"/"max":'
          ' per-page processor time ratios; "size": PNG bytes, ours over mutool\'s)')


def make_scan(cli: Path, corpus: Path, pages: int, folder: Path) -> Path:
    """A `pages`-page scan without text, made by our own program: pages of a manual drawn at
    300 dpi to PNG and put together as one PDF of images."""
    source = corpus / "large" / "deb-debian-reference-en_debian-reference.en.pdf"
    images = []
    for n in range(1, pages + 1):
        image = folder / f"page{n:03}.png"
        subprocess.run([str(cli), "render", str(source), "--page", str(20 + n), "--dpi", "300", "--out", str(image)],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        images.append(image.name)
    script = folder / "make-scan.json"
    script.write_text(json.dumps([{"tool": "doc_create", "args": {"from": "images", "paths": images, "dpi": 300}},
                                  {"tool": "doc_save", "args": {"doc": 1, "path": "scan.pdf"}}]))
    subprocess.run([str(cli), "run", "--script", str(script), "--root", str(folder)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for image in images:
        (folder / image).unlink()
    return folder / "scan.pdf"


def pdftotext_words(pdf: Path) -> int:
    out = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True, text=True)
    return len(out.stdout.split())


def ocr_row(args, cli: Path, corpus: Path, scratch: Path):
    ocrmypdf = shutil.which("ocrmypdf")
    if not ocrmypdf:
        print("cli_formats_compare: ocrmypdf is not installed; the text-recognition row is skipped")
        return None
    if not (corpus / "large").is_dir():
        print("cli_formats_compare: no large/ folder in the corpus; the text-recognition row is skipped")
        return None
    # An optimised build finds no models of its own: they are installed beside the program, and
    # the build only links them into its assets folder.
    models = args.build.resolve() / "assets" / "models"
    if "QUIRELET_MODELS" not in os.environ and models.is_dir():
        os.environ["QUIRELET_MODELS"] = str(models)
    jobs = args.ocr_jobs or len(os.sched_getaffinity(0))
    cpus = ",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:jobs])
    with tempfile.TemporaryDirectory() as made:
        scan = make_scan(cli, corpus, args.ocr_pages, Path(made))
        taskset, ours_prefix = pinned(cpus, str(cli))
        ours = compare.Side("ours", taskset,
                            lambda j, s: ours_prefix + ["run", "ocr_recognize_files", "paths=" + json.dumps([str(j.file)]),
                                                        f"folder={s / 'out'}"],
                            needs=(str(cli),), threads=str(jobs))
        _, peer_prefix = pinned(cpus, ocrmypdf)
        peer = compare.Side("ocrmypdf", taskset,
                            lambda j, s: peer_prefix + ["-q", "--jobs", str(jobs), str(j.file), str(s / "out.pdf")],
                            needs=(ocrmypdf,), threads=str(jobs))
        job = compare.Job(scan, None, args.ocr_pages)
        figures = compare.run_task([ours, peer], [job], args.runs, scratch)
        # One more run of each, kept, for the words they found.
        mine = subprocess.run(ours.command(job, scratch), capture_output=True, text=True)
        try:
            our_words = json.loads(mine.stdout)["files"][0]["words"]
        except (ValueError, KeyError, IndexError):
            our_words = None
            print(f"cli_formats_compare: our text recognition failed: {mine.stderr.strip() or mine.stdout.strip()}")
        subprocess.run(peer.command(job, scratch), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        peer_words = pdftotext_words(scratch / "out.pdf") if (scratch / "out.pdf").exists() else None
        shutil.rmtree(scratch / "out", ignore_errors=True)
        (scratch / "out.pdf").unlink(missing_ok=True)
    o, p = figures[ours.name]["medians"][0], figures[peer.name]["medians"][0]
    return {
        "pages": args.ocr_pages, "jobs": jobs, "runs": args.runs,
        "ours_seconds": round(o.seconds, 2), "ocrmypdf_seconds": round(p.seconds, 2),
        "ours_cpu_seconds": round(o.cpu, 2), "ocrmypdf_cpu_seconds": round(p.cpu, 2),
        "time_ratio": compare.ratio(o.seconds, p.seconds), "cpu_ratio": compare.ratio(o.cpu, p.cpu),
        "ours_peak_mb": round(o.peak / 1024, 1), "ocrmypdf_peak_mb": round(p.peak / 1024, 1),
        "ours_words": our_words, "ocrmypdf_words": peer_words,
        "failed": {side: sorted(set(figures[side]["failed"])) for side in (ours.name, peer.name)},
    }


def print_ocr_row(row):
    print(f'text recognition of a {row["pages"]}-page scan on {row["jobs"]} processors: ours {row["ours_seconds"]} s'
          f' ({row["ours_cpu_seconds"]} s processor, {row["ours_peak_mb"]} MB), ocrmypdf --jobs {row["jobs"]}'
          f' {row["ocrmypdf_seconds"]} s ({row["ocrmypdf_cpu_seconds"]} s processor, {row["ocrmypdf_peak_mb"]} MB):'
          f' {row["time_ratio"]}x wall, {row["cpu_ratio"]}x processor; words: ours {row["ours_words"]},'
          f' ocrmypdf {row["ocrmypdf_words"]}')
    failed = [name for names in row["failed"].values() for name in names]
    if failed:
        print(f'  failed runs: {", ".join(failed)}')


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--corpus", type=Path, default=Path(__file__).resolve().parent.parent.parent / "shared" / "corpus")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--themes", nargs="+", default=THEMES)
    parser.add_argument("--files-per-theme", type=int, default=6)
    parser.add_argument("--pages-per-file", type=int, default=2)
    parser.add_argument("--dpi", type=int, default=150)
    parser.add_argument("--cpu", default="0")
    parser.add_argument("--ocr-pages", type=int, default=20)
    parser.add_argument("--ocr-jobs", type=int, default=0)
    parser.add_argument("--no-ocr", action="store_true")
    parser.add_argument("--no-render", action="store_true")
    parser.add_argument("--out", type=Path)
    args = parser.parse_args()
    if not args.corpus.is_dir():
        print(f"cli_formats_compare: no corpus at {args.corpus}; skipped")
        return 0
    cli = args.build.resolve() / "apps" / "quirelet-cli" / "Vellumor-cli"
    if not cli.is_file():
        print(f"cli_formats_compare: {cli} is not built yet; skipped")
        return 0
    corpus = args.corpus.resolve()
    result = {"time": datetime.datetime.now().isoformat(timespec="seconds")}
    with tempfile.TemporaryDirectory() as scratch_dir:
        scratch = Path(scratch_dir)
        if not args.no_render:
            if not Path(MUTOOL).is_file() or not Path(TASKSET).is_file():
                print("cli_formats_compare: mutool or taskset is not installed; the render rows are skipped")
            else:
                result["render"] = render_rows(args, cli, corpus, scratch)
                print_render_rows(result["render"])
        if not args.no_ocr:
            row = ocr_row(args, cli, corpus, scratch)
            if row:
                result["ocr"] = row
                print_ocr_row(row)
    out = args.out or args.build / "compare" / ("formats-" + datetime.datetime.now().strftime("%Y%m%dT%H%M%S") + ".json")
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(result, indent=2))
    print(f"cli_formats_compare: figures written to {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
