#!/usr/bin/env python3
"""How much memory the window holds once it is idle, with no document and with one open.

For each case the script starts its own X server (Xvfb), starts the window program with
`--control FILE` (and the document, if any) in a scratch data folder, waits for the control file
the window writes once it runs, waits a few more seconds for it to settle, and reads from /proc:
VmRSS and VmHWM (status), and the resident memory by kind of mapping (smaps): the heap, other
anonymous memory (thread stacks, malloc arenas, the GL driver's buffers), the GL driver's own
libraries and the rest of the files mapped. Nothing is asserted; one table is printed, and with
--out the figures are written as JSON.

    bench/window_idle_memory.py BUILD_DIR [--corpus DIR] [--document PDF] [--settle SECONDS]
                                [--rounds N] [--out FILE.json]

BUILD_DIR is an optimised build tree holding apps/quirelet/Vellumor. The document defaults to a
manual of the corpus (render/deb-tl-science_ribbonproofsmanual.pdf); the case is skipped when the
corpus is absent. With several rounds the median of each figure is kept.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

DEFAULT_DOCUMENT = "render/deb-tl-science_ribbonproofsmanual.pdf"
# Libraries of the GL driver: their pages and what they allocate are not the program's doing.
DRIVER_LIBRARIES = ("libLLVM", "swrast_dri", "kms_swrast_dri", "libgallium", "libGLX_mesa", "libglapi")


def free_display():
    for number in range(77, 200):
        if not Path(f"/tmp/.X11-unix/X{number}").exists() and not Path(f"/tmp/.X{number}-lock").exists():
            return number
    raise RuntimeError("no free X display number")


def start_server():
    number = free_display()
    server = subprocess.Popen(
        ["Xvfb", f":{number}", "-screen", "0", "2600x1600x24", "-noreset", "-nolisten", "tcp"],
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
    )
    socket = Path(f"/tmp/.X11-unix/X{number}")
    deadline = time.monotonic() + 20
    while not socket.exists():
        if server.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError("Xvfb did not start")
        time.sleep(0.05)
    return server, f":{number}"


def kilobytes(value):
    return int(value.split()[0])


def status_of(pid):
    figures = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                figures[key] = kilobytes(value)
    return figures


def mappings_of(pid):
    """Resident kilobytes per kind of mapping."""
    kinds = {"heap": 0, "anonymous": 0, "driver_files": 0, "other_files": 0}
    name = ""
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            fields = line.split()
            if not fields:
                continue
            if "-" in fields[0] and not fields[0].endswith(":"):
                name = fields[5] if len(fields) > 5 else ""
                continue
            if fields[0] != "Rss:":
                continue
            size = int(fields[1])
            if name == "[heap]":
                kinds["heap"] += size
            elif name == "" or name.startswith("[") or name.startswith("/memfd:") or name.startswith("/dev/"):
                kinds["anonymous"] += size
            elif any(library in name for library in DRIVER_LIBRARIES):
                kinds["driver_files"] += size
            else:
                kinds["other_files"] += size
    return kinds


def measure(program, document, settle):
    server, display = start_server()
    scratch = Path(tempfile.mkdtemp(prefix="vellumor-idle-"))
    window = None
    try:
        control = scratch / "control.json"
        environment = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=str(scratch / "xdg"))
        arguments = [str(program), "--control", str(control)]
        if document is not None:
            arguments.append(str(document))
        window = subprocess.Popen(arguments, env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 60
        while not control.exists():
            if window.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("the window did not write its control file")
            time.sleep(0.05)
        time.sleep(settle)
        figures = status_of(window.pid)
        figures.update(mappings_of(window.pid))
        return figures
    finally:
        if window is not None and window.poll() is None:
            window.send_signal(signal.SIGTERM)
            try:
                window.wait(timeout=10)
            except subprocess.TimeoutExpired:
                window.kill()
                window.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_dir", type=Path)
    parser.add_argument("--corpus", type=Path, default=Path(__file__).resolve().parents[2] / "shared" / "corpus")
    parser.add_argument("--document", type=Path)
    parser.add_argument("--settle", type=float, default=4.0, help="seconds to wait after the window runs")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--out", type=Path)
    options = parser.parse_args()

    program = options.build_dir / "apps" / "quirelet" / "Vellumor"
    if not program.exists():
        sys.exit(f"no window program at {program}")
    if shutil.which("Xvfb") is None:
        sys.exit("Xvfb is not installed")
    document = options.document or options.corpus / DEFAULT_DOCUMENT
    cases = [("no document", None)]
    if document.exists():
        cases.append((f"open {document.name}", document))
    else:
        print(f"skipped the document case: {document} is absent")

    results = {}
    for label, path in cases:
        rounds = [measure(program, path, options.settle) for _ in range(options.rounds)]
        results[label] = {key: statistics.median(r[key] for r in rounds) for key in rounds[0]}

    columns = ["VmRSS", "VmHWM", "heap", "anonymous", "driver_files", "other_files"]
    print(f"{'case':<48}" + "".join(f"{c + ' MB':>16}" for c in columns))
    for label, figures in results.items():
        print(f"{label:<48}" + "".join(f"{figures[c] / 1024:>16.1f}" for c in columns))
    if options.out:
        options.out.write_text(json.dumps({"program": str(program), "cases": results}, indent=2) + "\n")


if __name__ == "__main__":
    main()
