#!/usr/bin/env python3
"""Resident memory of the window program while its page view scrolls a long document.

Starts its own Xvfb and a Vellumor with a control file, opens the document, sets the zoom and
flicks the mouse wheel over the pages (real wheel events through the X server, sent with
xdotool) until the view reaches the end, sampling after every flick the process's resident set (VmRSS; VmHWM is the peak) and the page view's caches (texture
bytes as their budgets count them). Prints one JSON object with the samples' summary.

    tools/page_view_memory.py --gui build/release/apps/quirelet/Vellumor \
        --cli build/release/apps/quirelet-cli/Vellumor-cli [--pdf FILE] [--zoom 100]

The default document is the corpus's R reference manual; QUIRELET_CORPUS names the corpus.

Use an optimised build: a sanitizer build's own bookkeeping dwarfs the caches. Under Xvfb the
textures live in the process (the GL is Mesa's software one), so they count in its resident set.
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import time

import xvfb_window

# The budgets of the page view's caches, in bytes.
PAGE_IMAGE_BUDGET = 128 << 20
TILE_BUDGET = 128 << 20
THUMBNAIL_BUDGET = 24 << 20


def status_kib(pid, key):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith(key + ":"):
            return int(line.split()[1])
    return 0


def main():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser()
    parser.add_argument("--gui", required=True)
    parser.add_argument("--cli", required=True)
    corpus = pathlib.Path(os.environ.get("QUIRELET_CORPUS") or here / "../../shared/corpus")
    parser.add_argument("--pdf", default=str(corpus / "large/deb-r-pdf_fullrefman.pdf"),
                        help="default: the 2,415-page R reference manual of the corpus ($QUIRELET_CORPUS)")
    parser.add_argument("--zoom", default="100")
    parser.add_argument("--notches", type=int, default=100, help="wheel notches of one flick, sent together")
    parser.add_argument("--max-calls", type=int, default=20000)
    args = parser.parse_args()
    if not pathlib.Path(args.pdf).is_file():
        sys.exit(f"no document at {args.pdf}")
    if shutil.which("xdotool") is None:
        sys.exit("xdotool is not installed")

    with xvfb_window.started(args.gui, args.cli, test_hooks=True) as window:
        ui = window.call

        def view():
            return ui("state")["active"]

        started = status_kib(window.pid, "VmRSS")
        ui("open", f"path={args.pdf}")
        ui("set", "key=zoom", f"value={args.zoom}")
        state = view()
        for _ in range(400):
            state = view()
            shown = state.get("pages_visible", [])
            if shown and all(p["complete"] for p in shown):
                break
            time.sleep(0.05)
        opened = status_kib(window.pid, "VmRSS")
        vp = state["viewport"]
        # At one pixel per point under Xvfb, the window's points are its pixels.
        x = str(round((vp[0] + vp[2]) / 2))
        y = str(round((vp[1] + vp[3]) / 2))
        xdotool_env = dict(os.environ, DISPLAY=window.display)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(window.pid)], env=xdotool_env,
                               capture_output=True, text=True)
        if found.returncode != 0 or not found.stdout.split():
            sys.exit("xdotool found no window of the program")
        # X reports a notch towards the end of the document as a click of button 5.
        flick = ["xdotool", "mousemove", "--window", found.stdout.split()[0], x, y,
                 "click", "--repeat", str(args.notches), "--delay", "0", "5"]
        ui("set", "key=frame_stats", "value=reset")
        samples = []
        began = time.monotonic()
        for _ in range(args.max_calls):
            subprocess.run(flick, env=xdotool_env, check=True)
            state = view()
            cache = state["cache"]
            samples.append({"page": state["page"], "rss_kib": status_kib(window.pid, "VmRSS"),
                            "page_image_bytes": cache["page_image_bytes"], "tile_bytes": cache["tile_bytes"],
                            "thumbnail_bytes": cache["thumbnail_bytes"], "page_images": cache["page_images"],
                            "tiles": cache["tiles"], "texts": cache["texts"]})
            if state["scroll"]["y"] >= state["scroll"]["max_y"]:
                break
        took = time.monotonic() - began
        peak = status_kib(window.pid, "VmHWM")
        final = status_kib(window.pid, "VmRSS")

        def most(key):
            return max(s[key] for s in samples) if samples else 0

        report = {
            "document": pathlib.Path(args.pdf).name,
            "pages_reached": samples[-1]["page"] if samples else 1,
            "zoom_percent": state["zoom_percent"],
            "wheel_flicks": len(samples),
            "seconds": round(took, 1),
            "rss_mib": {"started": round(started / 1024, 1), "opened": round(opened / 1024, 1),
                        "peak": round(peak / 1024, 1), "final": round(final / 1024, 1),
                        "growth_after_open_peak": round((peak - opened) / 1024, 1)},
            # Whether the resident set levels off or keeps growing with the pages passed.
            "rss_mib_along_the_way": [{"page": s["page"], "rss": round(s["rss_kib"] / 1024, 1), "texts": s["texts"]}
                                      for s in samples[::max(1, len(samples) // 8)]],
            "cache_max_mib": {"page_images": round(most("page_image_bytes") / 2**20, 1),
                              "tiles": round(most("tile_bytes") / 2**20, 1),
                              "thumbnails": round(most("thumbnail_bytes") / 2**20, 1)},
            "cache_max_count": {"page_images": most("page_images"), "tiles": most("tiles"), "texts": most("texts")},
            "frames": state.get("frames"),
            "budgets_mib": {"page_images": PAGE_IMAGE_BUDGET >> 20, "tiles": TILE_BUDGET >> 20,
                            "thumbnails": THUMBNAIL_BUDGET >> 20},
        }
        print(json.dumps(report, indent=2))


if __name__ == "__main__":
    main()
