# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The Standalone's window driven as a user drives it, through the X server
with xdotool, on a private virtual display and with a scratch home:

1. keys only: Tab to the seed field and type a seed, Tab on to the
   notes-per-second knob and step it, Tab on to the pitch-class keyboard and
   switch on three keys, Shift+Tab back to the lowest-note button and
   choose a note on its pop-up keyboard; then quit
   through the window's close button, which saves the state in the
   Standalone's settings file. The state must hold those values, and the
   render tool, given that state, must play only those pitch classes from
   the chosen note up.
2. a fresh home: the panel's context menu sets the zoom to 200 %; the editor
   must then be 976 x 728 with its widgets where the screenshot check finds
   them at 100 %, at twice the coordinates. The menu's D Dorian must switch
   on D E F G A B C and nothing else.
3. the same home again, less the Standalone's saved state: the window opens
   at 200 % (the zoom is kept per user, apart from the plug-in's state), and
   Shift+F10 with the menu's 100 % brings it back to 488 x 364, with the
   pixels of the screenshot check once a click has hidden the focus mark.

    window_keys_zoom.py STANDALONE RENDER-TOOL WORK-DIR

A failure prints one line, "FAIL: window_keys_zoom.py: STEP: what", and
leaves the screenshots in WORK-DIR.
"""

import os
import re
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from processes import Processes  # noqa: E402

NAME = "window_keys_zoom.py"
PITCH_CLASSES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]
SAND, ORANGE, BROWN, WHITE, BLACK = "E8C07D", "CC704B", "614124", "FFFFFF", "000000"
WAIT = 20  # seconds any one thing may take to appear


class Failure(Exception):
    pass


class Window:
    """One run of the Standalone on the display, with the home given."""

    def __init__(self, processes, app, display, home, log):
        self.processes = processes
        self.env = dict(os.environ, DISPLAY=display, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        self.env.pop("WAYLAND_DISPLAY", None)
        self.settings = os.path.join(home, ".config", "Sorvadine.settings")
        with open(log, "w") as out:
            self.process = processes.start("sorvadine", [app], env=self.env, stdout=out, stderr=subprocess.STDOUT)
        found = self.poll("the window appears",
                          lambda: self.xdo("search", "--onlyvisible", "--name", "^Sorvadine$", check=False))
        self.id = found.split()[0]

    def xdo(self, *args, check=True):
        run = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=WAIT)
        if check and run.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {run.stderr.strip()}")
        return run.stdout.strip()

    def poll(self, what, probe, limit=WAIT):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise Failure(f"the Standalone ended (status {self.process.returncode}) before {what}")
            got = probe()
            if got:
                return got
            time.sleep(0.1)
        raise Failure(f"{what}: not within {limit} s")

    def focus(self):
        # No window manager: the X input focus is set on the window directly.
        self.xdo("windowfocus", "--sync", self.id)

    def keys(self, *names):
        """Types the keys one by one into the focused window. The X server
        hands them on in order, and the clicks after them too; what the test
        reads back while the Standalone runs (its menus, its size, its pixels)
        is polled for, within a time limit."""
        for name in names:
            self.xdo("key", "--clearmodifiers", "--delay", "40", name)
            time.sleep(0.05)
        self.settle()

    def settle(self):
        # A moment for the Standalone to handle what it was sent.
        time.sleep(0.3)

    def size(self):
        geometry = self.xdo("getwindowgeometry", self.id)
        found = re.search(r"Geometry: (\d+)x(\d+)", geometry)
        return int(found.group(1)), int(found.group(2))

    def click(self, x, y, button=1):
        self.xdo("mousemove", "--window", self.id, str(x), str(y))
        self.xdo("click", str(button))
        self.settle()

    def menus(self):
        """The pop-up menus showing: the top-level windows mapped beside the main one."""
        tree = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, capture_output=True, text=True,
                              timeout=WAIT).stdout
        shown = []
        for found in re.finditer(r"^\s+(0x[0-9a-f]+) ", tree, re.M):
            window = str(int(found.group(1), 16))
            if window != self.id and "IsViewable" in subprocess.run(
                    ["xwininfo", "-id", window], env=self.env, capture_output=True, text=True, timeout=WAIT).stdout:
                shown.append(window)
        return shown

    def open_menu_by_mouse(self, x, y):
        """Right-clicks there, waits for the menu, and moves the pointer off the
        window so that it highlights no entry."""
        self.click(x, y, button=3)
        self.poll("the context menu opens on a right-click", self.menus)
        self.xdo("mousemove", "0", "0")

    def open_menu_by_keys(self):
        self.xdo("mousemove", "0", "0")
        # Nothing has the focus in a window just opened: the key must still
        # reach the editor.
        self.keys("shift+F10")
        self.poll("the context menu opens on Shift+F10", self.menus)

    def shot(self, path):
        """The window's pixels, saved to path: its width, its height and its
        RGB bytes, row by row."""
        subprocess.run(["import", "-window", self.id, path], env=self.env, check=True, timeout=WAIT)
        ppm = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "ppm:-"], capture_output=True,
                             check=True, timeout=WAIT).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        width, height = int(header.group(1)), int(header.group(2))
        data = ppm[header.end():]
        return width, height, data

    def quit(self):
        """Quits as the user does, through the close button at the right of the
        title bar, which saves the state first; waits for the process to end."""
        width, _ = self.size()
        self.click(width - 17, 13)
        try:
            status = self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            raise Failure("the close button did not end the Standalone")
        self.processes.stop(self.process)
        if status != 0:
            raise Failure(f"the Standalone exited with status {status}")


class Picture:
    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return self.data[i:i + 3].hex().upper()

    def box(self, colour):
        """The bounding box (x, y, w, h) of the pixels of that colour."""
        wanted = bytes.fromhex(colour)
        xs, ys = [], []
        for y in range(self.height):
            row = self.data[3 * y * self.width:3 * (y + 1) * self.width]
            start = 0
            while True:
                i = row.find(wanted, start)
                if i < 0:
                    break
                if i % 3 == 0:
                    xs.append(i // 3)
                    ys.append(y)
                    start = i + 3
                else:
                    start = i + 1
        if not xs:
            return None
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


# What the screenshot check finds at 100 % (tests/editor/screenshot-check.sh):
# a point of one colour, or a box that holds some pixel of it.
POINTS = [
    ("margin", 5, 5, BROWN),
    ("margin", 482, 358, BROWN),
    ("panel", 40, 140, ORANGE),
    ("notes-per-second knob rim", 341, 83, SAND),
    ("notes-per-second knob pointer", 321, 109, BROWN),
    ("note-length knob rim", 106, 266, SAND),
    ("note-length knob pointer", 88, 297, BROWN),
    ("highest-velocity knob rim", 275, 261, SAND),
    ("highest-velocity knob pointer", 287, 272, BROWN),
    ("lowest-velocity knob rim", 275, 300, SAND),
    ("lowest-velocity knob pointer", 287, 311, BROWN),
    ("lower-limit button", 53, 177, BROWN),
    ("upper-limit button", 109, 178, BROWN),
    ("keyboard, key C", 181, 207, WHITE),
    ("keyboard, key D", 222, 207, WHITE),
    ("keyboard, key B", 427, 207, WHITE),
    ("seed field backing", 70, 106, SAND),
]
BOXES = [
    ("lower-limit note name", 47, 171, 42, 42, SAND),
    ("upper-limit note name", 103, 172, 42, 42, SAND),
    ("keyboard, key C# (its black edge)", 191, 172, 22, 26, BLACK),
    ("seed digits", 62, 85, 182, 42, BROWN),
]


def check_editor(window, zoom, shot, limit=5):
    """The editor's area in the window's pixels, at the zoom given: its size,
    and the widget points of the screenshot check scaled by it. The window may
    still be painting: it has a few seconds to pass."""
    end = time.monotonic() + limit
    while True:
        try:
            return check_pixels(Picture(*window.shot(shot)), zoom)
        except Failure:
            if time.monotonic() > end:
                raise
            time.sleep(0.2)


def check_pixels(picture, zoom):
    box = picture.box(BROWN)
    want = (round(488 * zoom), round(364 * zoom))
    if box is None:
        raise Failure("the window shows no editor (no pixel of its brown margin)")
    if box[2:] != want:
        raise Failure(f"the editor's area (its brown margin) is {box[2]}x{box[3]}, not {want[0]}x{want[1]}")
    ox, oy = box[:2]
    for what, x, y, colour in POINTS:
        # The middle of the square that the one pixel at 100 % becomes.
        px, py = ox + int((x + 0.5) * zoom), oy + int((y + 0.5) * zoom)
        if picture.at(px, py) != colour:
            raise Failure(f"{what} at ({x}, {y}) x {zoom}: expected #{colour}, found #{picture.at(px, py)}")
    for what, x, y, w, h, colour in BOXES:
        found = any(picture.at(ox + i, oy + j) == colour
                    for j in range(int(y * zoom), int((y + h) * zoom))
                    for i in range(int(x * zoom), int((x + w) * zoom)))
        if not found:
            raise Failure(f"{what}: no #{colour} pixel in ({x}, {y}, {w}, {h}) x {zoom}")
    return box


def saved_state(window, path):
    """The plug-in state the Standalone saved on quitting: written to path in
    the form the render tool reads, and returned as a dict of values."""
    if not os.path.exists(window.settings):
        raise Failure(f"no settings file {window.settings} after quitting")
    with open(window.settings) as f:
        found = re.search(r'name="filterState" val="(\d+)\.([^"]*)"', f.read())
    if not found:
        raise Failure(f"{window.settings} holds no saved state")
    # The framework's own base-64: the length, a dot, then six bits a
    # character, least significant first, from its own alphabet.
    alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    size, text = int(found.group(1)), found.group(2)
    bits = 0
    for i, c in enumerate(text):
        bits |= alphabet.index(c) << (6 * i)
    data = bits.to_bytes((6 * len(text) + 7) // 8, "little")[:size]
    with open(path, "wb") as f:
        f.write(data)
    # A magic number, the length, then the XML text.
    root = ET.fromstring(data[8:].rstrip(b"\0"))
    return {p.get("id"): float(p.get("value")) for p in root.iter("PARAM")}


def expect_values(state, wanted):
    for key, value in wanted.items():
        if state.get(key) != value:
            raise Failure(f"the saved {key} is {state.get(key)}, not {value}")


def expect_pitch_classes(state, on):
    got = [pc for pc in PITCH_CLASSES if state.get(pc + "_Bool") == 1.0]
    want = [pc for pc in PITCH_CLASSES if pc in on]
    if got != want:
        raise Failure(f"the pitch classes switched on are {' '.join(got) or 'none'}, not {' '.join(want)}")


def rendered_notes(render, state_file):
    run = subprocess.run([render, "--state", state_file, "--seconds", "10", "--events"], capture_output=True,
                         text=True, timeout=WAIT)
    if run.returncode != 0:
        raise Failure(f"sorvadine-render --state {state_file} exited with {run.returncode}: {run.stderr.strip()}")
    notes = []
    for line in run.stdout.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[1][0] == "9" and fields[3] != "00":
            notes.append(int(fields[2], 16))
    return notes


def main():
    if len(sys.argv) != 4:
        print(f"{NAME}: usage: {NAME} STANDALONE RENDER-TOOL WORK-DIR", file=sys.stderr)
        return 2
    app, render, work = sys.argv[1:]
    for tool in ("Xvfb", "xdotool", "xprop", "xwininfo", "import", "convert"):
        if shutil.which(tool) is None:
            print(f"FAIL: {NAME}: {tool} is missing (tools/install-deps.sh --tests)")
            return 1
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    processes = Processes()
    step = "starting the virtual display"
    try:
        # A display of our own, its number chosen by the server, which must not
        # reset between the runs (when its last client goes). With no window
        # manager to keep it on the screen, the window grows to the right and
        # down from where it opened, centred at 100 %: the screen holds it at
        # 200 % from there.
        with open(os.path.join(work, "xvfb.log"), "w") as log:
            display = processes.start_xvfb("1600x1200x24", log)
        if display is None:
            raise Failure("Xvfb ended before it named its display")
        # The number comes as the server sets up; it may take connections a
        # little later.
        end = time.monotonic() + WAIT
        while subprocess.run(["xprop", "-display", display, "-root", "-len", "0"], capture_output=True,
                             timeout=WAIT).returncode != 0:
            if time.monotonic() > end:
                raise Failure(f"the virtual display {display} takes no connection")
            time.sleep(0.1)

        step = "1, keys"
        home = os.path.join(work, "home-keys")
        window = Window(processes, app, display, home, os.path.join(work, "keys.log"))
        window.focus()
        window.keys("Tab", "7", "7", "Return",              # the seed field, open for typing on arrival
                    "Tab",                                  # the notes-per-second knob
                    "Up", "Up", "Up", "Prior",              # 1 + 3 + 10 notes a second
                    "Tab", "Tab", "Tab",                    # the two note buttons, then the keyboard (on C)
                    "Right", "Right", "space",              # D
                    "Right", "Right", "Right", "Return",    # F
                    "Right", "Right", "Right", "Right", "space",  # A
                    "shift+Tab", "shift+Tab",               # back to the lowest-note button
                    "space", "Right", "Right", "Up", "Return")  # from C3 (60) to D3, then D4 (74)
        window.shot(os.path.join(work, "keys.png"))
        window.quit()
        state_file = os.path.join(work, "keys.state")
        state = saved_state(window, state_file)
        expect_values(state, {"noiseGenerationSeed": 77.0, "notesPerSecond": 14.0, "noteRangeLowerLimit": 74.0,
                              "noteRangeUpperLimit": 84.0})
        expect_pitch_classes(state, ["D", "F", "A"])
        notes = rendered_notes(render, state_file)
        wrong = [n for n in notes if n % 12 not in (2, 5, 9) or not 74 <= n < 84]
        if len(notes) < 50 or wrong:
            raise Failure(f"the render of the saved state plays {len(notes)} notes, {len(wrong)} of them "
                          f"outside D F A from 74 to 83 (first {wrong[:5]})")
        print(f"{NAME}: keys: seed 77, 14 notes/s, D F A, lowest note 74; {len(notes)} notes rendered, "
              "all D F A in 74..83")

        step = "2, zoom 200 % and D Dorian"
        home = os.path.join(work, "home-zoom")
        window = Window(processes, app, display, home, os.path.join(work, "zoom.log"))
        window.focus()
        origin = box = check_editor(window, 1, os.path.join(work, "zoom-100.png"))
        window.open_menu_by_mouse(box[0] + 40, box[1] + 140)  # on the panel's background
        window.keys(*MENU_ZOOM_200)
        window.poll("the window grows to 200 %", lambda: window.size()[0] > 900)
        box = check_editor(window, 2, os.path.join(work, "zoom-200.png"))
        print(f"{NAME}: zoom: window {'x'.join(map(str, window.size()))}, editor area {box[2]}x{box[3]}")
        window.open_menu_by_mouse(box[0] + 2 * 40, box[1] + 2 * 140)
        window.keys(*MENU_ROOT_D)
        window.open_menu_by_mouse(box[0] + 2 * 40, box[1] + 2 * 140)
        window.keys(*MENU_SCALE_DORIAN)
        window.quit()
        state = saved_state(window, os.path.join(work, "dorian.state"))
        expect_pitch_classes(state, ["D", "E", "F", "G", "A", "B", "C"])
        kept = [os.path.relpath(os.path.join(d, f), home) for d, _, files in os.walk(home) for f in files
                if f != "Sorvadine.settings" and "dconf" not in d]
        print(f"{NAME}: D Dorian: D E F G A B C on, the rest off; files beside the saved state: {' '.join(kept)}")

        step = "3, the zoom kept, and back to 100 % by keys"
        # Without the plug-in state the Standalone saved, only the zoom's own
        # file carries over.
        os.remove(window.settings)
        window = Window(processes, app, display, home, os.path.join(work, "zoom-again.log"))
        window.focus()
        check_editor(window, 2, os.path.join(work, "again-200.png"))
        window.open_menu_by_keys()
        window.keys(*MENU_ZOOM_100)
        window.poll("the window shrinks to 100 %", lambda: window.size()[0] < 600)
        # A mouse press on the panel hides the focus mark that the keys showed.
        window.click(origin[0] + 40, origin[1] + 140)
        check_editor(window, 1, os.path.join(work, "again-100.png"))
        window.quit()
        print(f"{NAME}: the window reopened at 200 % and went back to 100 % through Shift+F10")
    except (Failure, subprocess.SubprocessError, OSError) as e:
        print(f"FAIL: {NAME}: {step}: {e}")
        return 1
    finally:
        processes.stop_all()
    shutil.rmtree(work, ignore_errors=True)
    print(f"{NAME}: passed")
    return 0


# The context menu's entries, as keys: Down from the top (the first Down
# selects the first entry), Right into a submenu (on its first entry),
# Return to choose. The menu: Zoom >, Root >, Scale >, the two shifts; the
# Scale submenu starts with None, then Major, Natural minor, Harmonic minor,
# Melodic minor, Dorian.
MENU_ZOOM_200 = ["Down", "Right", "Down", "Down", "Down", "Down", "Return"]
MENU_ZOOM_100 = ["Down", "Right", "Return"]
MENU_ROOT_D = ["Down", "Down", "Right", "Down", "Down", "Return"]
MENU_SCALE_DORIAN = ["Down", "Down", "Down", "Right"] + ["Down"] * 5 + ["Return"]

if __name__ == "__main__":
    sys.exit(main())
