#!/usr/bin/env python3
"""Renders every page of the corpus with our rasteriser (quirelet-render) and with `mutool draw`
at the same resolution, scores each page and writes a report, worst pages first, with
side-by-side thumbnails.

    tools/render_compare.py RENDER_TOOL CORPUS_DIR [--dpi 36] [--out DIR] [--jobs N] [--timeout S]

A page's score is the share of its pixels whose colour differs from mutool's by at most the
tolerance in every channel (both composited on white). A page only one side drew scores 0.
Writes DIR/report.html, DIR/scores.json and the thumbnails; prints the summary.
"""
import argparse
import concurrent.futures
import html
import json
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

TOLERANCE = 24
THUMB_WIDTH = 180


def read_pam(path: Path):
    """(width, height, depth, pixel bytes) of a Netpbm PAM file."""
    data = path.read_bytes()
    end = data.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    fields = {}
    for line in data[:end].decode("ascii").splitlines()[1:-1]:
        key, _, value = line.partition(" ")
        fields[key] = value
    width, height, depth = int(fields["WIDTH"]), int(fields["HEIGHT"]), int(fields["DEPTH"])
    return width, height, depth, data[end:end + width * height * depth]


def to_rgb(width, height, depth, pixels):
    """RGB bytes composited on white; our pixels are premultiplied, mutool's are opaque."""
    if depth == 3:
        return bytes(pixels)
    out = bytearray(width * height * 3)
    for i in range(width * height):
        r, g, b, a = pixels[i * 4:i * 4 + 4]
        cover = 255 - a
        out[i * 3] = min(255, r + cover)
        out[i * 3 + 1] = min(255, g + cover)
        out[i * 3 + 2] = min(255, b + cover)
    return bytes(out)


def score(ours, theirs):
    """Share of pixels within the tolerance over the common area (sizes may differ by rounding)."""
    (w1, h1, a), (w2, h2, b) = ours, theirs
    if abs(w1 - w2) > 2 or abs(h1 - h2) > 2:
        return 0.0
    width, height = min(w1, w2), min(h1, h2)
    if width == 0 or height == 0:
        return 0.0
    close = 0
    for y in range(height):
        row_a = a[y * w1 * 3:(y * w1 + width) * 3]
        row_b = b[y * w2 * 3:(y * w2 + width) * 3]
        if row_a == row_b:
            close += width
            continue
        for x in range(width):
            i = x * 3
            if (abs(row_a[i] - row_b[i]) <= TOLERANCE and abs(row_a[i + 1] - row_b[i + 1]) <= TOLERANCE
                    and abs(row_a[i + 2] - row_b[i + 2]) <= TOLERANCE):
                close += 1
    return close / (width * height)


def write_png(path: Path, width, height, rgb):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def thumbnail(path: Path, image):
    width, height, rgb = image
    step = max(1, -(-width // THUMB_WIDTH))
    small_w, small_h = max(1, width // step), max(1, height // step)
    out = bytearray()
    for y in range(small_h):
        for x in range(small_w):
            i = ((y * step) * width + x * step) * 3
            out += rgb[i:i + 3]
    write_png(path, small_w, small_h, bytes(out))


def render_side(command, timeout):
    try:
        return subprocess.run(command, capture_output=True, timeout=timeout).returncode
    except subprocess.TimeoutExpired:
        return "timed out"


def compare_file(tool, path: Path, relative: str, dpi, timeout, out: Path):
    rows = []
    with tempfile.TemporaryDirectory() as scratch_dir:
        scratch = Path(scratch_dir)
        ours_status = render_side([tool, "--dpi", str(dpi), "--out", str(scratch / "ours-%d.pam"), str(path)], timeout)
        theirs_status = render_side(["mutool", "draw", "-q", "-r", str(dpi), "-F", "pam", "-o",
                                     str(scratch / "mu-%d.pam"), str(path)], timeout)
        pages = set()
        for name in os.listdir(scratch):
            pages.add(int(name.split("-")[1].split(".")[0]))
        for page in sorted(pages):
            images = {}
            for side in ("ours", "mu"):
                file = scratch / f"{side}-{page}.pam"
                if file.exists():
                    width, height, depth, pixels = read_pam(file)
                    images[side] = (width, height, to_rgb(width, height, depth, pixels))
            value = score(images["ours"], images["mu"]) if len(images) == 2 else 0.0
            row = {"file": relative, "page": page, "score": round(value, 4)}
            if value < 0.98:
                stem = relative.replace("/", "_") + f"-p{page}"
                for side, image in images.items():
                    thumbnail(out / f"{stem}-{side}.png", image)
                    row[side] = f"{stem}-{side}.png"
            rows.append(row)
        if not pages and (ours_status != 0 or theirs_status != 0):
            rows.append({"file": relative, "page": 0, "score": 0.0,
                         "note": f"ours exit {ours_status}, mutool exit {theirs_status}, no page drawn"})
    return rows


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("corpus", type=Path)
    parser.add_argument("--dpi", type=int, default=36)
    parser.add_argument("--out", type=Path, default=Path("build/render-compare"))
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--timeout", type=float, default=120.0)
    args = parser.parse_args()
    if not args.corpus.is_dir():
        print(f"render-compare: no corpus at {args.corpus}")
        return 0
    args.out.mkdir(parents=True, exist_ok=True)
    tool = str(Path(args.tool).resolve())
    files = sorted(p for p in args.corpus.rglob("*.pdf") if p.is_file())
    rows = []
    # Processes, not threads: the scoring loops are Python and would share one interpreter lock.
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(compare_file, tool, p, str(p.relative_to(args.corpus)), args.dpi, args.timeout, args.out)
                   for p in files]
        for future in concurrent.futures.as_completed(futures):
            rows.extend(future.result())
    rows.sort(key=lambda r: (r["score"], r["file"], r["page"]))
    scores = [r["score"] for r in rows if r["page"] > 0]
    summary = {
        "dpi": args.dpi,
        "pages": len(scores),
        "median": statistics.median(scores) if scores else None,
        "under_0.9": sum(1 for s in scores if s < 0.9),
        "at_least_0.98": sum(1 for s in scores if s >= 0.98),
    }
    (args.out / "scores.json").write_text(json.dumps({"summary": summary, "pages": rows}, indent=2))
    lines = ["<!doctype html><meta charset=utf-8><title>Render comparison</title>",
             "<style>td{vertical-align:top;font:12px sans-serif}img{border:1px solid #ccc}</style>",
             f"<p>{html.escape(json.dumps(summary))}</p><table>",
             "<tr><th>score</th><th>file</th><th>page</th><th>ours</th><th>mutool</th></tr>"]
    for row in rows:
        if row["score"] >= 0.98:
            continue
        cells = [f'{row["score"]:.4f}', html.escape(row["file"]), str(row["page"])]
        for side in ("ours", "mu"):
            cells.append(f'<img src="{html.escape(row[side])}">' if side in row else html.escape(row.get("note", "")))
        lines.append("<tr>" + "".join(f"<td>{c}</td>" for c in cells) + "</tr>")
    lines.append("</table>")
    (args.out / "report.html").write_text("\n".join(lines))
    print(f"render-compare: {summary}")
    print(f"render-compare: report in {args.out / 'report.html'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
