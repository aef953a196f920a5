#!/usr/bin/env python3
"""Screenshots of the window program for the documentation, in the light and the dark theme.

Starts its own Xvfb and a Vellumor with a control file and drives it as a person would, through
the control channel's real pointer and key events at the places the accessibility tree gives:
the home screen, a manual with the side panel and the tools panel open, the find bar with its
matches, and five dialogs. Each state is saved as docs/screenshots/<state>-<theme>.png.

    tools/screenshots.py --gui build/lean/apps/quirelet/Vellumor \
        --cli build/lean/apps/quirelet-cli/Vellumor-cli [--pdf MANUAL] [--out docs/screenshots]

The default manual is the corpus's R Data Import/Export manual; QUIRELET_CORPUS names the corpus.
"""
import argparse
import os
import pathlib
import sys
import time

import xvfb_window

# The dialogs shown, each opened by the command a menu entry runs.
DIALOGS = [
    ("preferences", "app.preferences"),
    ("print", "print.dialog"),
    ("export-images", "export.image"),
    ("optimizer", "optimize.advanced"),
    ("watermark", "edit.watermark"),
]


def shot(window, path):
    time.sleep(0.3)
    window.call("screenshot", out=path)
    print(f"screenshots: {path}")


def main():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser()
    parser.add_argument("--gui", required=True)
    parser.add_argument("--cli", required=True)
    corpus = pathlib.Path(os.environ.get("QUIRELET_CORPUS") or here / "../../shared/corpus")
    parser.add_argument("--pdf", default=str(corpus / "text/deb-r-pdf_R-data.pdf"),
                        help="default: the R Data Import/Export manual of the corpus ($QUIRELET_CORPUS)")
    parser.add_argument("--find", default="the", help="the word the find bar looks for")
    parser.add_argument("--out", default=str(here.parent / "docs/screenshots"))
    args = parser.parse_args()
    pdf = pathlib.Path(args.pdf)
    if not pdf.is_file():
        sys.exit(f"no document at {pdf}")
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)

    for theme in ("light", "dark"):
        with xvfb_window.started(args.gui, args.cli) as window:
            window.call("command", f"id=view.theme.{theme}")
            shot(window, out / f"home-{theme}.png")

            window.call("open", f"path={pdf}")
            window.settle()
            window.call("click", "label=Page thumbnails")
            window.settle()
            shot(window, out / f"manual-{theme}.png")

            window.call("command", "id=edit.find")
            window.call("type", f"text={args.find}")
            window.call("key", "key=Enter")
            window.settle()
            shot(window, out / f"find-{theme}.png")
            window.call("key", "key=Escape")

            for name, command in DIALOGS:
                window.call("command", f"id={command}")
                shot(window, out / f"{name}-{theme}.png")
                window.call("key", "key=Escape")


if __name__ == "__main__":
    main()
