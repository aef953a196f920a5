"""A window program of its own under a private Xvfb, driven through its control channel.

The measuring and documentation scripts share it:

    with xvfb_window.started(gui, cli) as window:
        window.call("open", "path=...")
        window.pid  # the window program's process
        window.display  # its X display

Each window gets a fresh display, data, config and home folder, all removed afterwards.
"""
import contextlib
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time


def free_display(first=180, last=340):
    for n in range(first, last):
        if not pathlib.Path(f"/tmp/.X11-unix/X{n}").exists() and not pathlib.Path(f"/tmp/.X{n}-lock").exists():
            return n
    sys.exit("no free X display number")


class Window:
    def __init__(self, cli, control, pid, display):
        self.cli = cli
        self.control = control
        self.pid = pid
        # The X display the window is on, for real pointer and key events sent there.
        self.display = display

    def call(self, *words, out=None):
        command = [self.cli, "ui", "--control", str(self.control), *words]
        if out is not None:
            command += ["--out", str(out)]
        run = subprocess.run(command, capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            raise RuntimeError(f"ui {' '.join(words)}: {run.stderr.strip()}")
        return json.loads(run.stdout) if run.stdout.strip() else {}

    def settle(self, tries=200):
        """Waits until every page on show is drawn whole; the active tab's state at the end."""
        active = {}
        for _ in range(tries):
            active = self.call("state").get("active") or {}
            shown = active.get("pages_visible", [])
            if all(p.get("complete") for p in shown):
                break
            time.sleep(0.05)
        return active


@contextlib.contextmanager
def started(gui, cli, screen="1600x1000x24", test_hooks=False):
    if shutil.which("Xvfb") is None:
        sys.exit("Xvfb is not installed")
    work = pathlib.Path(tempfile.mkdtemp(prefix="xvfb-window-"))
    display = free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", screen, "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, QUIRELET_STATE_DETAILS="1", DISPLAY=f":{display}", XDG_DATA_HOME=str(work / "xdg"),
               XDG_CONFIG_HOME=str(work / "config"), HOME=str(work))
    if test_hooks:
        # The window knows its test-only options (such as frame_stats) only with this switch.
        env["QUIRELET_TEST_HOOKS"] = "1"
    control = work / "control.json"
    program = None
    try:
        time.sleep(1.0)
        with open(work / "window.err", "w") as errors:
            program = subprocess.Popen([gui, "--control", str(control)], env=env, stdout=subprocess.DEVNULL,
                                       stderr=errors)
        for _ in range(200):
            if control.exists():
                break
            time.sleep(0.05)
        else:
            sys.exit("the window wrote no control file")
        yield Window(cli, control, program.pid, f":{display}")
    finally:
        if program is not None:
            program.terminate()
            try:
                program.wait(timeout=20)
            except subprocess.TimeoutExpired:
                program.kill()
        xvfb.terminate()
        xvfb.wait(timeout=20)
        shutil.rmtree(work, ignore_errors=True)
