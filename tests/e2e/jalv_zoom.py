#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The window's zoom in jalv, a real LV2 host.

On a private virtual display and JACK server (dummy backend), with a scratch
configuration folder, the built LV2 bundle is shown in jalv twice:

1. with 200 % remembered: jalv's window takes the plug-in's 976 x 728 window;
2. with 100 % remembered: the window opens at 488 x 364; 200 % chosen in the
   panel's context menu (a right-click on its background) makes the plug-in's
   window 976 x 728 and jalv's window grows with it. Going back to 100 % is
   printed, not checked: jalv keeps its window at the larger size.

Every process it starts is stopped again by its process id, within a bounded
time, whatever happens. A failure prints one line, "FAIL: jalv_zoom.py: STEP:
what".

Usage: jalv_zoom.py LV2_BUNDLE PLUGIN_URI
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from processes import Processes

NAME = "jalv_zoom.py"
WAIT = 15

# The context menu's entries, as keys: Down onto Zoom, Right into its
# submenu (on 100 %), Down to each further step, Return to choose.
MENU_ZOOM_200 = ["Down", "Right", "Down", "Down", "Down", "Down", "Return"]
MENU_ZOOM_100 = ["Down", "Right", "Return"]


class Failure(Exception):
    pass


def poll(what, probe, limit=WAIT):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        got = probe()
        if got:
            return got
        time.sleep(0.1)
    raise Failure(f"{what}: not within {limit} s")


class Jalv:
    """jalv.gtk3 showing the plug-in's window, with the zoom remembered."""

    def __init__(self, processes, env, uri, work, zoom):
        config = os.path.join(work, f"config-{zoom}")
        self.settings = os.path.join(config, "Sorvadine", "editor.settings")
        os.makedirs(os.path.dirname(self.settings))
        with open(self.settings, "w") as out:
            out.write(f'<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
                      f'  <VALUE name="zoom" val="{zoom}"/>\n</PROPERTIES>\n')
        self.env = dict(env, XDG_CONFIG_HOME=config)
        self.processes = processes
        # jalv quits at the end of its standard input: keep a pipe open.
        self.log = os.path.join(work, f"jalv-{zoom}.txt")
        with open(self.log, "w") as out:
            self.process = processes.start("jalv", ["jalv.gtk3", f"--jack-name=sorvadine-{zoom}", uri], env=self.env,
                                           stdin=subprocess.PIPE, stdout=out, stderr=subprocess.STDOUT)
        found = self.poll("jalv's window appears",
                          lambda: self.run("xdotool", "search", "--onlyvisible", "--name", "^Sorvadine$").split())
        self.id = int(found[0])

    def run(self, *args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, timeout=WAIT).stdout

    def poll(self, what, probe):
        def alive_probe():
            if self.process.poll() is not None:
                with open(self.log) as log:
                    tail = log.read().strip().splitlines()[-1:]
                raise Failure(f"jalv ended (status {self.process.returncode}) before {what}: {' '.join(tail)}")
            return probe()
        return poll(what, alive_probe)

    def sizes(self):
        """(jalv's window, the plug-in's window) as (width, height): the
        plug-in's is the largest window inside jalv's made by another X
        client (X resource ids carry their client in the upper bits)."""
        top = self.run("xwininfo", "-id", str(self.id))
        found = re.search(r"Width: (\d+).*Height: (\d+)", top, re.S)
        outer = (int(found.group(1)), int(found.group(2))) if found else (0, 0)
        tree = self.run("xwininfo", "-id", str(self.id), "-tree")
        inner = (0, 0)
        for window, width, height in re.findall(r"^\s+(0x[0-9a-f]+) .*?\s(\d+)x(\d+)[+-]", tree, re.M):
            if int(window, 16) >> 21 != self.id >> 21 and int(width) * int(height) > inner[0] * inner[1]:
                inner = (int(width), int(height))
        return outer, inner

    def wait_for_size(self, what, width, height):
        """Waits until the plug-in's window is width x height and jalv's
        window is as wide; returns both sizes."""
        def probe():
            outer, inner = self.sizes()
            return (outer, inner) if inner == (width, height) and outer[0] == width else None
        try:
            return self.poll(what, probe)
        except Failure as e:
            outer, inner = self.sizes()
            raise Failure(f"{e}; jalv's window is {outer[0]} x {outer[1]}, the plug-in's {inner[0]} x {inner[1]}, "
                          f"not {width} x {height}") from None

    def choose(self, keys, zoom):
        """Opens the panel's context menu at (20, 20), times the zoom, on
        its background, and types the keys."""
        tree = self.run("xwininfo", "-id", str(self.id), "-tree")
        inner = [w for w in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.M) if int(w, 16) >> 21 != self.id >> 21]
        if not inner:
            raise Failure("no plug-in window inside jalv's")
        self.run("xdotool", "mousemove", "--window", str(int(inner[0], 16)), str(20 * zoom), str(20 * zoom))
        self.run("xdotool", "click", "3")
        self.poll("the context menu opens", self.menu_shown)
        for key in keys:
            self.run("xdotool", "key", "--delay", "40", key)
            time.sleep(0.05)

    def menu_shown(self):
        tree = self.run("xwininfo", "-root", "-children")
        for window in re.findall(r"^\s+(0x[0-9a-f]+) ", tree, re.M):
            if int(window, 16) >> 21 != self.id >> 21 and "IsViewable" in self.run("xwininfo", "-id", window):
                return True
        return False

    def remembered(self):
        with open(self.settings) as settings:
            found = re.search(r'name="zoom" val="(\d+)"', settings.read())
        return int(found.group(1)) if found else None

    def quit(self):
        self.processes.stop(self.process)


def main():
    if len(sys.argv) != 3:
        print(f"{NAME}: usage: {NAME} LV2_BUNDLE PLUGIN_URI", file=sys.stderr)
        return 2
    bundle, uri = sys.argv[1:]
    for tool in ("Xvfb", "xdotool", "xwininfo", "jackd", "jalv.gtk3"):
        if shutil.which(tool) is None:
            print(f"FAIL: {NAME}: {tool} is missing (tools/install-deps.sh --tests)")
            return 1

    processes = Processes()
    work = tempfile.mkdtemp(prefix="sorvadine-jalv-zoom-")

    def on_signal(number, _frame):
        processes.stop_all()
        shutil.rmtree(work, ignore_errors=True)
        sys.exit(128 + number)

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    # Whatever hangs, everything is stopped within a bounded time.
    signal.signal(signal.SIGALRM, on_signal)
    signal.alarm(90)

    step = "starting the virtual display"
    try:
        # A display of our own, its number chosen by the server; no window
        # manager, so that the windows keep the sizes their programs give.
        display = processes.start_xvfb("1280x1024x24", subprocess.DEVNULL)
        if display is None:
            raise Failure("Xvfb ended before it named its display")

        server = "sorvadine-zoom-%d" % os.getpid()
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, DISPLAY=display, HOME=home, JACK_DEFAULT_SERVER=server,
                   JACK_NO_START_SERVER="1", LV2_PATH=os.path.dirname(os.path.abspath(bundle)))
        env.pop("WAYLAND_DISPLAY", None)

        step = "starting JACK"
        processes.start("jackd", ["jackd", "-n", server, "-d", "dummy", "-r", "48000", "-p", "256"],
                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        poll("the JACK server", lambda: "system:playback_1" in subprocess.run(
            ["jack_lsp"], env=env, capture_output=True, text=True, timeout=WAIT).stdout)

        step = "1, opened at 200 %"
        jalv = Jalv(processes, env, uri, work, 200)
        outer, inner = jalv.wait_for_size("the windows take 200 %", 976, 728)
        print(f"{NAME}: at 200 %: jalv's window {outer[0]} x {outer[1]}, the plug-in's {inner[0]} x {inner[1]}")
        jalv.quit()

        step = "2, 100 % and then 200 % from the menu"
        jalv = Jalv(processes, env, uri, work, 100)
        jalv.wait_for_size("the windows take 100 %", 488, 364)
        jalv.choose(MENU_ZOOM_200, 1)
        outer, inner = jalv.wait_for_size("the windows grow to 200 %", 976, 728)
        if jalv.remembered() != 200:
            raise Failure(f"the settings file holds zoom {jalv.remembered()}, not 200")
        print(f"{NAME}: 200 % chosen: jalv's window {outer[0]} x {outer[1]}, the plug-in's {inner[0]} x {inner[1]}")
        jalv.choose(MENU_ZOOM_100, 2)
        jalv.poll("100 % is remembered", lambda: jalv.remembered() == 100)
        time.sleep(0.5)
        outer, inner = jalv.sizes()
        print(f"{NAME}: 100 % chosen: jalv's window {outer[0]} x {outer[1]}, the plug-in's {inner[0]} x {inner[1]} "
              "(jalv keeps a window that grew)")
        jalv.quit()
    except (Failure, subprocess.SubprocessError, OSError) as e:
        print(f"FAIL: {NAME}: {step}: {e}")
        return 1
    finally:
        processes.stop_all()
        shutil.rmtree(work, ignore_errors=True)
    print(f"{NAME}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
