#!/usr/bin/env python3
"""Scanned pages against mutool: the corpus's letter-size JBIG2 and CCITT pages and one large RGB
photograph written here, at 72, 150 and 300 dpi, one processor each side.

    bench/scan_pages_compare.py BUILD_DIR [--corpus DIR] [--dpi D...] [--runs N] [--cpu C] [--out FILE.json]

The pages are those whose one image is a bilevel scan of about 2550 x 3300 (300 dpi letter):
JBIG2 generic and text regions and CCITT Group 4 rows. The photograph is a 9000 x 9000 DeviceRGB
image under FlateDecode (243 MB decoded) drawn over a square page; its rows show the peak memory
of each side against the decoded size. The timing is raster_resolution_compare.py's (processor
time from wait4, sides alternated, medians of the runs); nothing is asserted.
"""
import argparse
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from raster_resolution_compare import assemble_pdf  # noqa: E402

SCANS = [
    ("images/ocrmypdf_skew.pdf", 1),  # JBIG2 generic region, 2550 x 3300
    ("images/pdfjs_issue12963.pdf", 2),  # JBIG2, 2480 x 3506
    ("images/pdfminer_pdf-with-jbig2.pdf", 1),  # JBIG2 with globals, 3296 x 2551
    ("images/pypdf_indirect-rotation.pdf", 1),  # CCITT G4, 2550 x 3300
    ("render/pdfcpu_Wonderwall.pdf", 1),  # CCITT stencil mask, 2312 x 3307
]
SIDE = 9000


def large_rgb_pdf() -> bytes:
    """One page of 612 x 612 points filled by a SIDE x SIDE RGB image: smooth ramps, so that the
    Flate data stays a few megabytes."""
    compressor = zlib.compressobj(1)
    ramp = bytes(x * 255 // SIDE for x in range(SIDE))
    parts = []
    for y in range(SIDE):
        row = bytearray(SIDE * 3)
        row[0::3] = ramp
        row[1::3] = bytes([y * 255 // SIDE]) * SIDE
        row[2::3] = ramp[::-1]
        parts.append(compressor.compress(bytes(row)))
    parts.append(compressor.flush())
    data = b"".join(parts)
    content = b"q 612 0 0 612 0 0 cm /Im0 Do Q"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 612] /Resources << /XObject << /Im0 5 0 R >> >> "
        b"/Contents 4 0 R >>",
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB /BitsPerComponent 8 "
        b"/Filter /FlateDecode /Length %d >>\nstream\n" % (SIDE, SIDE, len(data)) + data + b"\nendstream",
    ]
    return assemble_pdf(objects)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", type=Path)
    parser.add_argument("--corpus", type=Path, default=HERE.parent.parent / "shared" / "corpus")
    parser.add_argument("--dpi", nargs="+", default=["72", "150", "300"])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--cpu", default="28")
    parser.add_argument("--out", type=Path)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="scan-pages-") as folder:
        photo = Path(folder) / "large-rgb.pdf"
        photo.write_bytes(large_rgb_pdf())
        files = [f"{args.corpus / name}:{page}" for name, page in SCANS if (args.corpus / name).is_file()]
        if len(files) < len(SCANS):
            print(f"{len(SCANS) - len(files)} scanned pages are not in {args.corpus}; timing the others",
                  file=sys.stderr)
        files.append(f"{photo}:1")
        command = [sys.executable, str(HERE / "raster_resolution_compare.py"), str(args.build), "--cpu", args.cpu,
                   "--runs", str(args.runs), "--dpi", *args.dpi, "--file", *files]
        if args.out:
            command += ["--out", str(args.out)]
        status = subprocess.call(command)
    print(f"large-rgb.pdf decodes to {SIDE * SIDE * 3 / 2**20:.1f} MB of samples")
    return status


if __name__ == "__main__":
    sys.exit(main())
