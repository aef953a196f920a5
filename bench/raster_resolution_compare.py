#!/usr/bin/env python3
"""Page drawing against mutool across resolutions, on one processor, for kinds of page whose cost
grows with the pixels: the ratio of processor times should not climb as the resolution does.

    bench/raster_resolution_compare.py BUILD_DIR [--dpi D...] [--runs N] [--cpu C]
                                       [--pages WORD...] [--file PDF[:PAGE]...] [--out FILE.json]

Without --file it draws pages it writes itself (into a scratch folder), each the shape of a page
that was slow at high resolution:
  clipped manual   one clip of a shape other than a rectangle (a frame with rounded corners)
                   around about 330 fills (boxes, rules, bullets, a few wide bands) and 1,300
                   glyphs of a standard font;
  clipped boxes    the same with 60 of the fills wide shaded boxes, so that most of the pixels
                   filled lie under the clip;
  clipped spread   under the same clip, 330 fills each of a dozen small squares spread down
                   the page (its box most of the page) and the same 1,300 glyphs;
  clipped circles  the same drawing under a clip made of many small circles, where the clip's
                   coverage is mostly edges;
  function cmyk,   a page-sized function-based shading of a sampled function (64 x 64 samples)
  function         in DeviceCMYK, and one with one output in a Separation space whose
  separation       alternate is DeviceCMYK;
  mesh cmyk        a free-form triangle mesh of 9,600 triangles over the page in DeviceCMYK;
  patch coons,     a Coons patch mesh of 12 x 16 patches with bowed sides over the page in
  patch tensor     DeviceRGB, and the same as tensor-product patches in DeviceCMYK.

Every job is `Vellumor-cli render FILE --page N --dpi D --out x.pam` against `mutool draw -q -r D -c
rgb -F pam -o x.pam FILE N`, both pinned to the same processor with taskset, sides alternated round
by round (the machinery of compare.py), medians of the rounds. Rows give per page and resolution
the median processor seconds of both sides and their ratio. Nothing here is a test: the figures
are printed and kept as JSON under BUILD_DIR/compare/.
"""
import argparse
import datetime
import json
import math
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import compare  # noqa: E402  (the shared timing machinery beside this script)
import cli_formats_compare  # noqa: E402

WORDS = ("the page tree holds every page object of the document and each of them names its "
         "resources content streams and the boxes that bound what it shows ").split()


def stream(entries: bytes, data: bytes) -> bytes:
    return b"<< " + entries + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def pdf_file(content: bytes, shading: bytes = b"", more=()) -> bytes:
    """A one-page letter-size PDF drawing `content` with Helvetica as /F1 and `shading` as /Sh0,
    `more` objects from number 6 on."""
    shadings = b" /Shading << /Sh0 " + shading + b" >>" if shading else b""
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >>" + shadings +
        b" >> /Contents 4 0 R >>",
        stream(b"", content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ] + list(more)
    return assemble_pdf(objects)


def assemble_pdf(objects) -> bytes:
    """A PDF file of `objects` numbered from 1, the first being the catalog, with its xref table."""
    out = bytearray(b"%PDF-1.7\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return bytes(out)


def rounded_frame(x0, y0, x1, y1, r):
    k = 0.5523 * r
    return (f"{x0 + r} {y0} m {x1 - r} {y0} l {x1 - r + k} {y0} {x1} {y0 + r - k} {x1} {y0 + r} c "
            f"{x1} {y1 - r} l {x1} {y1 - r + k} {x1 - r + k} {y1} {x1 - r} {y1} c "
            f"{x0 + r} {y1} l {x0 + r - k} {y1} {x0} {y1 - r + k} {x0} {y1 - r} c "
            f"{x0} {y0 + r} l {x0} {y0 + r - k} {x0 + r - k} {y0} {x0 + r} {y0} c h ")


def circle(cx, cy, r):
    k = 0.5523 * r
    return (f"{cx + r} {cy} m {cx + r} {cy + k} {cx + k} {cy + r} {cx} {cy + r} c "
            f"{cx - k} {cy + r} {cx - r} {cy + k} {cx - r} {cy} c "
            f"{cx - r} {cy - k} {cx - k} {cy - r} {cx} {cy - r} c "
            f"{cx + k} {cy - r} {cx + r} {cy - k} {cx + r} {cy} c h ")


def manual_drawing(boxes: int = 6) -> str:
    """About 330 fills and 1,300 glyphs over a letter page, `boxes` of the fills wide shaded
    boxes (of examples, table rows), overlapping down the page."""
    parts = []
    fills = 0
    for i in range(boxes):
        parts.append(f"0.{85 + i % 3} 0.9 0.95 rg 54 {60 + (i * 97) % 640} 504 {46 + i % 5 * 9} re f ")
        fills += 1
    # Rules and bullets down the page, small boxes beside them.
    y = 740
    while fills < 330:
        parts.append(f"0.2 0.2 0.5 rg 60 {y} 3 3 re f ")
        parts.append(f"0.6 0.6 0.6 rg 70 {y - 2} 480 0.6 re f ")
        parts.append(f"0.8 0.3 0.2 rg {540 - (fills % 7) * 4} {y + 1} 8 6 re f ")
        fills += 3
        y -= 6.5
        if y < 60:
            y = 737
    # Text: 26 lines of about 50 characters, 1,300 glyphs.
    parts.append("0 0 0 rg BT /F1 9.5 Tf ")
    glyphs = 0
    line = 0
    while glyphs < 1300:
        text = []
        while len(" ".join(text)) < 50:
            text.append(WORDS[(line * 7 + len(text)) % len(WORDS)])
        s = " ".join(text)[:50]
        parts.append(f"1 0 0 1 72 {730 - line * 26} Tm ({s}) Tj ")
        glyphs += len(s.replace(" ", ""))
        line += 1
    parts.append("ET ")
    return "".join(parts)


def clipped_manual() -> bytes:
    content = "q " + rounded_frame(30, 30, 582, 762, 24) + "W n " + manual_drawing() + "Q\n"
    return pdf_file(content.encode())


def clipped_boxes() -> bytes:
    content = "q " + rounded_frame(30, 30, 582, 762, 24) + "W n " + manual_drawing(boxes=60) + "Q\n"
    return pdf_file(content.encode())


def spread_fills() -> str:
    """330 fills each of small squares spread down the page (a column of bullets, the marks of a
    plot): every fill's box is most of the page, its coverage mostly empty."""
    parts = []
    for k in range(330):
        parts.append(f"0.{10 + k % 80} 0.3 0.5 rg ")
        x = 40 + (k * 37) % 530
        parts.append("".join(f"{x} {40 + j * 58 + k % 9} 2.5 2.5 re " for j in range(12)) + "f ")
    return "".join(parts)


def clipped_spread() -> bytes:
    content = "q " + rounded_frame(30, 30, 582, 762, 24) + "W n " + spread_fills() + manual_drawing(0) + "Q\n"
    return pdf_file(content.encode())


def clipped_circles() -> bytes:
    clip = "".join(circle(50 + (i % 12) * 46, 60 + (i // 12) * 46, 20) for i in range(12 * 15))
    content = "q " + clip + "W n " + manual_drawing() + "Q\n"
    return pdf_file(content.encode())


def sampled_function(outputs: int) -> bytes:
    """A sampled function of 64 x 64 samples over the unit square, as prepress tools write them."""
    data = bytes((x * 3 + y * (c + 1) * 2 + c * 40) % 256 for y in range(64) for x in range(64) for c in range(outputs))
    ranges = b" ".join(b"0 1" for _ in range(outputs))
    return stream(b"/FunctionType 0 /Domain [0 1 0 1] /Range [" + ranges + b"] /Size [64 64] /BitsPerSample 8", data)


def function_shading(space: bytes, outputs: int) -> bytes:
    return pdf_file(b"/Sh0 sh\n", b"<< /ShadingType 1 /ColorSpace " + space + b" /Matrix [612 0 0 792 0 0] "
                    b"/Function 6 0 R >>", [sampled_function(outputs)])


def function_cmyk() -> bytes:
    return function_shading(b"/DeviceCMYK", 4)


def function_separation() -> bytes:
    return function_shading(b"[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                            b"/C1 [0.1 0.8 0.3 0.05] /N 1 >>]", 1)


def free_form_mesh() -> bytes:
    """A free-form triangle mesh of 2 x 60 x 80 triangles over the page in DeviceCMYK."""
    data = bytearray()

    def vertex(i, j):
        data.append(0)
        for v in (i / 60, j / 80):
            q = int(min(max(v, 0.0), 1.0) * 65535 + 0.5)
            data.extend((q >> 8, q & 0xFF))
        data.extend(((i * 7 + j * 13) * 53 + c * 71) % 256 for c in range(4))

    for j in range(80):
        for i in range(60):
            for a, b in ((i, j), (i + 1, j), (i, j + 1), (i + 1, j), (i + 1, j + 1), (i, j + 1)):
                vertex(a, b)
    shading = stream(b"/ShadingType 4 /BitsPerFlag 8 /ColorSpace /DeviceCMYK /BitsPerCoordinate 16 "
                     b"/BitsPerComponent 8 /Decode [0 612 0 792 0 1 0 1 0 1 0 1]", bytes(data))
    return pdf_file(b"/Sh0 sh\n", b"6 0 R", [shading])


def patch_mesh(tensor: bool) -> bytes:
    """12 x 16 patches over the page, each side bowed, every patch's colours given afresh."""
    columns, rows = 12, 16
    w, h = 612 / columns, 792 / rows
    channels = 4 if tensor else 3
    data = bytearray()

    def point(x, y):
        for v, full in ((x, 612), (y, 792)):
            q = int(min(max(v / full, 0.0), 1.0) * 65535 + 0.5)
            data.extend((q >> 8, q & 0xFF))

    for j in range(rows):
        for i in range(columns):
            x0, y0 = i * w, j * h
            bow = 0.18 * w * (1 if (i + j) % 2 else -1)
            # Stream order: up the left side, along the top, down the right, back along the bottom.
            left = [(x0, y0), (x0 + bow, y0 + h / 3), (x0 + bow, y0 + 2 * h / 3), (x0, y0 + h)]
            top = [(x0 + w / 3, y0 + h - bow), (x0 + 2 * w / 3, y0 + h - bow), (x0 + w, y0 + h)]
            right = [(x0 + w + bow, y0 + 2 * h / 3), (x0 + w + bow, y0 + h / 3), (x0 + w, y0)]
            bottom = [(x0 + 2 * w / 3, y0 - bow), (x0 + w / 3, y0 - bow)]
            points = left + top + right + bottom
            if tensor:
                points += [(x0 + w / 3, y0 + h / 3), (x0 + w / 3, y0 + 2 * h / 3), (x0 + 2 * w / 3, y0 + 2 * h / 3),
                           (x0 + 2 * w / 3, y0 + h / 3)]
            data.append(0)
            for x, y in points:
                point(x, y)
            for corner in range(4):
                data.extend(((i * 37 + j * 23 + corner * 61) * (c + 3) % 256 for c in range(channels)))
    space, decode = (b"/DeviceCMYK", b"0 1 0 1 0 1 0 1") if tensor else (b"/DeviceRGB", b"0 1 0 1 0 1")
    shading = stream(b"/ShadingType %d /BitsPerFlag 8 /ColorSpace " % (7 if tensor else 6) + space +
                     b" /BitsPerCoordinate 16 /BitsPerComponent 8 /Decode [0 612 0 792 " + decode + b"]", bytes(data))
    return pdf_file(b"/Sh0 sh\n", b"6 0 R", [shading])


def patch_coons() -> bytes:
    return patch_mesh(False)


def patch_tensor() -> bytes:
    return patch_mesh(True)


SYNTHETIC = {"clipped-manual.pdf": clipped_manual, "clipped-boxes.pdf": clipped_boxes,
             "clipped-spread.pdf": clipped_spread,
             "clipped-circles.pdf": clipped_circles, "function-cmyk.pdf": function_cmyk,
             "function-separation.pdf": function_separation, "mesh-cmyk.pdf": free_form_mesh,
             "patch-coons.pdf": patch_coons, "patch-tensor.pdf": patch_tensor}


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", type=Path)
    parser.add_argument("--dpi", nargs="+", default=["72", "150", "300", "600"])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", default="2")
    parser.add_argument("--file", nargs="*", default=[], help="PDF[:PAGE] to draw instead of the synthetic pages")
    parser.add_argument("--pages", nargs="*", default=[], help="draw the synthetic pages whose name has one of these")
    parser.add_argument("--out", type=Path)
    args = parser.parse_args()
    args.build = args.build.resolve()
    cli = args.build / "apps" / "quirelet-cli" / "Vellumor-cli"
    if not cli.is_file():
        print(f"no {cli}: build the Vellumor-cli target first", file=sys.stderr)
        return 1
    rows = []
    with tempfile.TemporaryDirectory(prefix="raster-resolution-") as folder:
        folder = Path(folder)
        jobs = []
        for spec in args.file:
            name, _, page = spec.rpartition(":") if spec.rpartition(":")[2].isdigit() else (spec, "", "1")
            jobs.append(compare.Job(Path(name).resolve(), int(page), 1))
        if not args.file:
            for name, make in SYNTHETIC.items():
                if args.pages and not any(word in name for word in args.pages):
                    continue
                (folder / name).write_bytes(make())
                jobs.append(compare.Job(folder / name, 1, 1))
        scratch = folder / "scratch"
        scratch.mkdir()
        for dpi in args.dpi:
            ours, mutool = cli_formats_compare.render_sides(cli, args.cpu, dpi, "pam")
            figures = compare.run_task([ours, mutool], jobs, args.runs, scratch)
            for i, job in enumerate(jobs):
                o = figures[ours.name]["medians"][i]
                m = figures[mutool.name]["medians"][i]
                rows.append({"page": compare.job_name(job), "dpi": int(dpi), "ours_wall_seconds": round(o.seconds, 4),
                             "mutool_wall_seconds": round(m.seconds, 4), "ours_cpu_seconds": round(o.cpu, 4),
                             "mutool_cpu_seconds": round(m.cpu, 4), "cpu_ratio": compare.ratio(o.cpu, m.cpu),
                             "ours_peak_mb": round(o.peak / 1024, 1), "mutool_peak_mb": round(m.peak / 1024, 1),
                             "failed": figures[ours.name]["failed"] + figures[mutool.name]["failed"]})
    print(f"(each side one process per page, pinned with taskset to processor {args.cpu}, so one thread's worth "
          "of processor each; medians of the runs)")
    print(f"{'page':48} {'dpi':>5} {'ours wall s':>12} {'mutool wall s':>14} {'ours cpu s':>11} {'mutool cpu s':>13} "
          f"{'cpu x':>7} {'ours MB':>8} {'mutool MB':>9}")
    for row in sorted(rows, key=lambda r: (r["page"], r["dpi"])):
        print(f"{row['page'][-48:]:48} {row['dpi']:>5} {row['ours_wall_seconds']:>12.4f} "
              f"{row['mutool_wall_seconds']:>14.4f} {row['ours_cpu_seconds']:>11.4f} "
              f"{row['mutool_cpu_seconds']:>13.4f} {row['cpu_ratio'] or math.nan:>7.3f} {row['ours_peak_mb']:>8.1f} "
              f"{row['mutool_peak_mb']:>9.1f}" + ("  FAILED" if row["failed"] else ""))
    out = args.out or (args.build / "compare" /
                       f"raster-resolution-{datetime.datetime.now().strftime('%Y%m%d-%H%M%S')}.json")
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(json.dumps(rows, indent=1))
    print(f"figures written to {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
