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
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

# The dialogs shown, each opened by the command a menu entry runs.
DIALOGS = [
    ("preferences", "app.preferences"),
    ("print", "print.dialog"),
    ("export-images", "export.image"),
    ("optimizer", "optimize.advanced"),
    ("watermark", "edit.watermark"),
]


def free_display():
    for n in range(260, 340):
        if not pathlib.Path(f"/tmp/.X11-unix/X{n}").exists() and not pathlib.Path(f"/tmp/.X{n}-lock").exists():
            return n
    sys.exit("no free X display number")


class Window:
    def __init__(self, cli, control):
        self.cli = cli
        self.control = control

    def call(self, *words, out=None):
        command = [self.cli, "ui", "--control", str(self.control), *words]
        if out is not None:
            command += ["--out", str(out)]
        run = subprocess.run(command, capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            raise RuntimeError(f"ui {' '.join(words)}: {run.stderr.strip()}")
        return json.loads(run.stdout) if run.stdout.strip() else {}

    def settle(self):
        """Waits until every page on show is drawn whole."""
        for _ in range(200):
            active = self.call("state").get("active") or {}
            shown = active.get("pages_visible", [])
            if all(p.get("complete") for p in shown):
                return
            time.sleep(0.05)

    def shot(self, path):
        time.sleep(0.3)
        self.call("screenshot", out=path)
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
    if shutil.which("Xvfb") is None:
        sys.exit("Xvfb is not installed")
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)

    for theme in ("light", "dark"):
        work = pathlib.Path(tempfile.mkdtemp(prefix="screenshots-"))
        display = free_display()
        xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, DISPLAY=f":{display}", XDG_DATA_HOME=str(work / "xdg"),
                   XDG_CONFIG_HOME=str(work / "config"), HOME=str(work))
        control = work / "control.json"
        gui = None
        try:
            time.sleep(1.0)
            gui = subprocess.Popen([args.gui, "--control", str(control)], env=env, stdout=subprocess.DEVNULL,
                                   stderr=open(work / "window.err", "w"))
            for _ in range(200):
                if control.exists():
                    break
                time.sleep(0.05)
            else:
                sys.exit("the window wrote no control file")
            window = Window(args.cli, control)
            window.call("command", f"id=view.theme.{theme}")
            window.shot(out / f"home-{theme}.png")

            window.call("open", f"path={pdf}")
            window.settle()
            window.call("click", "label=Page thumbnails")
            window.settle()
            window.shot(out / f"manual-{theme}.png")

            window.call("command", "id=edit.find")
            window.call("type", f"text={args.find}")
            window.call("key", "key=Enter")
            window.settle()
            window.shot(out / f"find-{theme}.png")
            window.call("key", "key=Escape")

            for name, command in DIALOGS:
                window.call("command", f"id={command}")
                window.shot(out / f"{name}-{theme}.png")
                window.call("key", "key=Escape")
        finally:
            if gui is not None:
                gui.terminate()
                gui.wait(timeout=20)
            xvfb.terminate()
            xvfb.wait(timeout=20)
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
