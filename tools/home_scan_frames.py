#!/usr/bin/env python3
"""Measures the window's frames while a pinned folder of many files is scanned.

    tools/home_scan_frames.py GUI CLI [--files 5000] [--runs 3]

Each run starts the real window under an X server of its own (Xvfb), pins a fresh folder of
FILES files (one in ten a small PDF, the rest other files, modification times spread over days)
through the folder dialog, and asks the window for its state through the control channel until
the scan's result shows, and for a second after. Printed per run: the scan's wall time as seen
from outside, the control round trips during the scan (a stalled UI thread would hold them
back, as every answer is given by a frame) and the window's own home-screen frame times
(whole frames: update and drawing). Then the medians over the runs. Nothing is asserted: the
machine may be shared, so figures are to be read as medians of repeated runs.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

PDF = (b"%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
       b"2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
       b"3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
       b"trailer<</Root 1 0 R>>\n%%EOF\n")


def make_folder(folder: Path, count: int) -> None:
    folder.mkdir(parents=True)
    now = time.time()
    for i in range(count):
        pdf = i % 10 == 0
        path = folder / (f"file-{i:05}.pdf" if pdf else f"file-{i:05}.txt")
        path.write_bytes(PDF if pdf else b"not a PDF\n")
        stamp = now - i * 97
        os.utime(path, (stamp, stamp))


def start_x_server():
    xvfb = shutil.which("Xvfb")
    if xvfb is None:
        sys.exit("Xvfb is not installed")
    for number in range(600, 700):
        if Path(f"/tmp/.X{number}-lock").exists() or Path(f"/tmp/.X11-unix/X{number}").exists():
            continue
        server = subprocess.Popen([xvfb, f":{number}", "-screen", "0", "1280x800x24", "-noreset", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if server.poll() is not None:
                break
            if Path(f"/tmp/.X11-unix/X{number}").exists():
                return server, f":{number}"
            time.sleep(0.05)
        if server.poll() is None:
            server.terminate()
    sys.exit("Xvfb did not start")


class Window:
    def __init__(self, gui: str, cli: str, scratch: Path, display: str, folder: Path):
        self.cli = cli
        self.control = scratch / "control.json"
        # The window's file dialog takes its answer from this file: the folder, then nothing.
        answers = scratch / "dialog-answers.txt"
        answers.write_text(f"{folder}\n")
        (scratch / "home").mkdir()
        env = dict(os.environ, QUIRELET_STATE_DETAILS="1", DISPLAY=display, HOME=str(scratch / "home"), XDG_DATA_HOME=str(scratch / "xdg"),
                   QUIRELET_DIALOG_ANSWERS=str(answers), QUIRELET_TEST_HOOKS="1", ASAN_OPTIONS="detect_leaks=0")
        self.process = subprocess.Popen([gui, "--control", str(self.control)], env=env, stdout=subprocess.DEVNULL,
                                        stderr=open(scratch / "window.err", "wb"))
        for _ in range(600):
            if self.control.exists():
                break
            time.sleep(0.05)
        else:
            sys.exit("the window did not open its control channel")

    def ask(self, *words: str):
        started = time.monotonic()
        run = subprocess.run([self.cli, "ui", "--control", str(self.control), *words], capture_output=True,
                             env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"), timeout=60)
        elapsed = (time.monotonic() - started) * 1000
        if run.returncode != 0:
            sys.exit(f"ui {' '.join(words)} failed: {run.stderr.decode(errors='replace')}")
        answer = json.loads(run.stdout)
        return answer, elapsed

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def one_run(gui: str, cli: str, count: int) -> dict:
    server, display = start_x_server()
    scratch = Path(tempfile.mkdtemp(prefix="home-scan-"))
    try:
        folder = scratch / "Many"
        make_folder(folder, count)
        window = Window(gui, cli, scratch, display, folder)
        try:
            _, idle_trip = window.ask("state")
            window.ask("set", "key=frame_stats", "value=reset")
            started = time.monotonic()
            window.ask("command", "id=file.pin_folder")
            trips, scanned_at, state = [], None, {}
            while time.monotonic() - started < 60:
                state, trip = window.ask("state")
                trips.append(trip)
                scans = state.get("folder_scans") or []
                if scanned_at is None and scans and scans[0].get("total", 0) > 0:
                    scanned_at = time.monotonic()
                if scanned_at is not None and time.monotonic() - scanned_at > 1.0:
                    break
            if scanned_at is None:
                sys.exit("the scan gave no result within a minute")
            frames = state["home_frames"]
            scan = state["folder_scans"][0]
            return {"scan_ms": (scanned_at - started) * 1000, "shown": scan["shown"], "total": scan["total"],
                    "trips": len(trips), "trip_p50_ms": statistics.median(trips), "trip_max_ms": max(trips),
                    "idle_trip_ms": idle_trip, "frames": frames}
        finally:
            window.close()
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("gui")
    parser.add_argument("cli")
    parser.add_argument("--files", type=int, default=5000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    runs = []
    for n in range(args.runs):
        r = one_run(args.gui, args.cli, args.files)
        f = r["frames"]
        print(f"run {n + 1}: scan {r['scan_ms']:.0f} ms, listed {r['shown']} of {r['total']} PDFs; "
              f"{r['trips']} round trips p50 {r['trip_p50_ms']:.1f} ms max {r['trip_max_ms']:.1f} ms "
              f"(idle {r['idle_trip_ms']:.1f} ms); {f['count']} frames p50 {f['p50_ms']:.2f} ms "
              f"p95 {f['p95_ms']:.2f} ms max {f['max_ms']:.2f} ms, interval p50 {f['interval_p50_ms']:.1f} ms")
        runs.append(r)

    def median(key, sub=None):
        return statistics.median((r[sub][key] if sub else r[key]) for r in runs)

    print(f"median of {len(runs)} runs: scan {median('scan_ms'):.0f} ms; round trip p50 {median('trip_p50_ms'):.1f} ms, "
          f"max {median('trip_max_ms'):.1f} ms; frame p50 {median('p50_ms', 'frames'):.2f} ms, "
          f"p95 {median('p95_ms', 'frames'):.2f} ms, max {median('max_ms', 'frames'):.2f} ms")


if __name__ == "__main__":
    main()
