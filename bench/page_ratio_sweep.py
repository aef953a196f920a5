#!/usr/bin/env python3
"""Which pages draw slowest against mutool: every page from 1 to --pages of every file of each
corpus theme, one process per page on each side, both pinned to the same single processor.

    bench/page_ratio_sweep.py BUILD_DIR [--corpus DIR] [--themes NAME...] [--pages N] [--dpi D]
                              [--runs N] [--cpu C] [--above R] [--out FILE.json]

Ours is `Vellumor-cli render FILE --page N --dpi D --out x.pam`, the peer `mutool draw -q -r D -F pam
-o x.pam FILE N`; both write PAM, so only opening and drawing are compared. The sides alternate
round by round and each page keeps the median processor time (user + system) of its rounds, with
wall time beside it. Per theme the table gives the summed processor seconds of both sides and
their ratio, with the summed wall seconds beside them; the pages whose own ratio is above --above (default 2) are listed, worst first, with
both sides' times, so that the slow kinds of page can be found and measured one by one. Pages
either side cannot draw (or draw within 8 GB of address space and 120 s of processor time, the
caps both run under) are left out of both sums. Nothing here is a test.
"""
import argparse
import json
import statistics
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from compare import PageCounts, measure, pdfs, round_order  # noqa: E402

THEMES = ["render", "fonts", "images", "large", "annots", "forms", "structure", "text"]


# A few corpus pages make a peer grow past the machine's memory for minutes (mutool took 23 GB on
# one page with nested Type 3 glyphs); both sides run under the same caps, and a page either side
# cannot draw within them is left out.
MEMORY_CAP_BYTES = 8 << 30
PROCESSOR_CAP_SECONDS = 120


def sides(cli: Path, cpu: int, dpi: int):
    pin = ["prlimit", f"--as={MEMORY_CAP_BYTES}", f"--cpu={PROCESSOR_CAP_SECONDS}", "taskset", "-c", str(cpu)]
    ours = lambda f, p: pin + [str(cli), "render", str(f), "--page", str(p), "--dpi", str(dpi), "--out", "x.pam"]
    peer = lambda f, p: pin + ["mutool", "draw", "-q", "-r", str(dpi), "-F", "pam", "-o", "x.pam", str(f), str(p)]
    return [("ours", ours), ("mutool", peer)]


def page_medians(commands, file: Path, page: int, runs: int, scratch: Path):
    samples = {name: [] for name, _ in commands}
    for round_number in range(runs):
        for name, command in round_order(commands, round_number):
            sample, code = measure(command(file, page), scratch)
            if code != 0:
                return None
            samples[name].append(sample)
    return {name: (statistics.median(s.cpu for s in got), statistics.median(s.seconds for s in got))
            for name, got in samples.items()}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", type=Path)
    parser.add_argument("--corpus", type=Path, default=Path(__file__).resolve().parents[2] / "shared" / "corpus")
    parser.add_argument("--themes", nargs="+", default=THEMES)
    parser.add_argument("--pages", type=int, default=10)
    parser.add_argument("--dpi", type=int, default=150)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cpu", type=int, default=0)
    parser.add_argument("--above", type=float, default=2.0)
    parser.add_argument("--out", type=Path)
    args = parser.parse_args()
    cli = args.build / "apps" / "quirelet-cli" / "Vellumor-cli"
    if not cli.is_file() or not args.corpus.is_dir():
        print(f"needs {cli} and the corpus at {args.corpus}", file=sys.stderr)
        return 2
    counts = PageCounts(args.corpus, cli)
    commands = sides(cli, args.cpu, args.dpi)
    # Each side runs one process per page on the one processor it is pinned to, so one thread each.
    report = {"dpi": args.dpi, "runs": args.runs, "threads": "1 each, pinned to one processor", "themes": {}}
    with tempfile.TemporaryDirectory() as folder:
        scratch = Path(folder)
        for theme in args.themes:
            rows = []
            for file in pdfs(args.corpus / theme):
                for page in range(1, min(args.pages, counts(file)) + 1):
                    medians = page_medians(commands, file, page, args.runs, scratch)
                    if medians:
                        rows.append({"file": file.name, "page": page, "ours": medians["ours"],
                                     "mutool": medians["mutool"]})
            if not rows:
                continue
            ours = sum(r["ours"][0] for r in rows)
            peer = sum(r["mutool"][0] for r in rows)
            ours_wall = sum(r["ours"][1] for r in rows)
            peer_wall = sum(r["mutool"][1] for r in rows)
            slow = sorted((r for r in rows if r["ours"][0] > args.above * max(r["mutool"][0], 1e-3)),
                          key=lambda r: r["ours"][0] / max(r["mutool"][0], 1e-3), reverse=True)
            report["themes"][theme] = {"pages": len(rows), "ours_cpu": ours, "mutool_cpu": peer, "slow": slow,
                                       "rows": rows}
            print(f"{theme:10} {len(rows):4} pages  cpu ours {ours:8.2f} s  mutool {peer:8.2f} s  "
                  f"ratio {ours / peer if peer else float('nan'):5.2f}  (wall ours {ours_wall:8.2f} s  mutool "
                  f"{peer_wall:8.2f} s)  above {args.above}x: {len(slow)}")
            for r in slow:
                print(f"    {r['ours'][0] / max(r['mutool'][0], 1e-3):6.2f}x  cpu {r['ours'][0]:7.3f} s vs "
                      f"{r['mutool'][0]:7.3f} s, wall {r['ours'][1]:7.3f} s vs {r['mutool'][1]:7.3f} s  "
                      f"{r['file']} p{r['page']}")
            sys.stdout.flush()
    if args.out:
        args.out.write_text(json.dumps(report, indent=1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
