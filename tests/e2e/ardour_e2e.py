#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""End to end in Ardour.

Runs the built LV2 or VST3 bundle in Ardour's headless Lua session tool (the
newest ardourN-lua on PATH) on a private JACK server (dummy backend), with
Ardour's configuration, caches and home in a scratch folder, and records the
MIDI track's output with jack_midi_dump. The Lua it runs is in ardour/*.lua
beside this script. It checks that:

  - Ardour lists the plug-in with one MIDI input, one MIDI output and no audio
    (for the VST3, after Ardour's own scanner has indexed the bundle: the
    session tool only reads the scan cache), the LV2 among the MIDI plug-ins;
  - a MIDI track with Sorvadine, set to a density, a note length, a range and
    some pitch classes, gives event for event the stream that sorvadine-render
    gives for the same settings, over several rolls and stops, six of them
    quick (1 s rolling, 0.6 s stopped), with only a few JACK cycles lost
    and the transport keeping pace with the clock (the synchronous server
    waits for a plug-in that overruns its cycles, and so falls behind);
    a stop sends the note-offs of every sounding note at once, before
    Ardour's own all-notes-off, leaving no key on;
  - the session saved, closed and opened again gives the same stream again;
  - bypassing the plug-in while the transport rolls releases every sounding
    note at once and sends nothing more while bypassed.

The LV2 is set through Ardour's controls for its parameters; the VST3, whose
parameters Ardour does not list, through a state saved by sorvadine-render
and put into the session file as the plug-in's saved state.

VST3 preset files (.vstpreset) are also loaded: one with the saved state
and one with a state that Sorvadine refuses, so that its restore changes
nothing. Each load runs in its own session run, stopped 5 s into the load,
and its outcome must be the one PRESET_OUTCOMES records for that Ardour
version, as docs/hosts.md says (Ardour 7.3 hangs there, 8.12 loads them).

Only failures of the JACK server itself are tried again, on a new server, a
bounded number of times: a server that does not come up, or that goes away
before Ardour has joined it. JACK dropping Ardour (it zombifies a client
whose cycle overran, as a slow or stuck plug-in causes) fails the run, as
does a server going away under Ardour. Every earlier attempt's failure is
printed with the result. Every process the test starts is stopped again by
its process id, within a bounded time, whatever happens; the scratch folder
is removed when the run passes at the first attempt and kept, with its
logs, otherwise.

Usage: ardour_e2e.py lv2|vst3 BUNDLE RENDER_TOOL [LV2_URI]
"""

import base64
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

from processes import Processes

SAMPLE_RATE = 48000
PERIOD = 512

LV2_CORE_BUNDLE = "/usr/lib/lv2/core.lv2"

# What loading each .vstpreset (see load_preset_files) does in each major
# version of Ardour, as the Ardour section of docs/hosts.md says: "hangs" (the load
# has not returned 5 s in) or what the load returned ("true", "false"). A
# version not listed fails the run with what it did, so that docs/hosts.md and
# this table are brought up to date together.
PRESET_OUTCOMES = {
    7: {"Saved": "hangs", "Refused": "hangs"},
    8: {"Saved": "true", "Refused": "true"},
}

SETTINGS = {"notesPerSecond": 25, "noteLength": 0.25,
            "noteRangeLowerLimit": 48, "noteRangeUpperLimit": 72,
            "velocityLowerBound": 30, "velocityUpperBound": 110,
            "noiseGenerationSeed": 77,
            "C_Bool": 1, "E_Bool": 1, "G_Bool": 1, "A#_Bool": 1}

JACK_ATTEMPTS = 3

# What the session tool of some Ardour versions prints when it aborts on its
# way out, once the script has said "@@ done" (Debian 13's ardour8-lua does
# that now and then). Anything else after a script's end fails the run.
ABORT_AT_EXIT = {
    8: "FATAL: exception not rethrown",
}

# Whole JACK cycles by which a roll's events may stand off sorvadine-render's
# spacing, counted over the roll. Each is a cycle that Ardour or
# jack_midi_dump missed: an xrun of the synchronous server, which an idle
# machine has none of (and a machine busy with builds gave at most one).
# A few are allowed for such a machine; beyond that the capture no longer
# shows when the plug-in sent its events, so the timing check means nothing.
MAX_SHIFT_CYCLES = 4

# The least transport time a roll must cover, as a share of the wall-clock
# time it rolled (which includes waiting for the transport to start).
MIN_ROLL_SPEED = 0.75

# Quick stops: rolls this long, each followed by a stop this long, so many times.
QUICK_ROLL, QUICK_STOP, QUICK_STOPS = 1.0, 0.6, 6
OVERALL_SECONDS = 270


class Failure(Exception):
    pass


class Ardour:
    """The newest Ardour whose Lua session tool (ardourN-lua) is on PATH, as
    Debian installs it: its libraries and VST3 scanner in /usr/lib/ardourN,
    its configuration and caches in folders named ardourN."""

    def __init__(self):
        found = []
        for folder in os.environ.get("PATH", "").split(os.pathsep):
            try:
                names = os.listdir(folder or ".")
            except OSError:
                continue
            for name in names:
                match = re.fullmatch(r"ardour(\d+)-lua", name)
                path = os.path.join(folder, name)
                if match and os.access(path, os.X_OK):
                    found.append((int(match.group(1)), path))
        if not found:
            raise Failure("no Ardour Lua session tool (ardourN-lua) on PATH")
        self.major, self.lua = max(found)
        self.folder_name = "ardour%d" % self.major
        self.libraries = os.path.join("/usr/lib", self.folder_name)
        self.vst3_scanner = os.path.join(self.libraries, "ardour-vst3-scanner")
        try:
            result = subprocess.run([self.lua, "--version"], stdin=subprocess.DEVNULL,
                                    capture_output=True, text=True, timeout=30)
            version = re.search(r"version (\d+(\.\d+)*)", result.stdout)
        except subprocess.TimeoutExpired:
            version = None
        self.version = version.group(1) if version else str(self.major)


class ServerHalted(Exception):
    """JACK went away under Ardour: the run is repeated on a new server."""


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return False


def jack_ports(env):
    try:
        result = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return []
    return result.stdout.split()


# ---------------------------------------------------------------------------
# Lua for the session tool, in ardour/*.lua beside this script: each run is
# common.lua and one stage's script, after a prelude of the run's values.
# Every line the checks read starts with "@@".

LUA_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour")


def lua_source(name):
    with open(os.path.join(LUA_FOLDER, name + ".lua")) as f:
        return f.read()


class LuaCode(str):
    """A Lua expression, written into a script as it is."""


def lua_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def lua_prelude(values):
    lines = []
    for name, value in values.items():
        if isinstance(value, LuaCode):
            lines.append("%s = %s" % (name, value))
        elif isinstance(value, bool):
            lines.append("%s = %s" % (name, "true" if value else "false"))
        elif isinstance(value, str):
            lines.append("%s = %s" % (name, lua_string(value)))
        elif isinstance(value, dict):
            lines.append("%s = { %s }" % (name, ", ".join("[%s] = %r" % (lua_string(k), v) for k, v in value.items())))
        elif isinstance(value, list):
            lines.append("%s = { %s }" % (name, ", ".join(repr(v) for v in value)))
        else:
            lines.append("%s = %s" % (name, value))
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------
# MIDI streams.

def parse_dump(text):
    """What jack_midi_dump printed: (frame, bytes) of every three-byte event
    but the controller messages, which only Ardour sends (at a stop and when
    a session closes), and the frames of Ardour's all-notes-off messages."""
    events, all_notes_off = [], []
    for line in text.splitlines():
        match = re.match(r"\s*(\d+):\s+([0-9a-f]{2}) ([0-9a-f]{2}) ([0-9a-f]{2})\b", line)
        if not match:
            continue
        frame = int(match.group(1))
        if int(match.group(2), 16) & 0xF0 != 0xB0:
            events.append((frame, match.group(2) + match.group(3) + match.group(4)))
        elif match.group(3) == "7b" and frame not in all_notes_off:
            all_notes_off.append(frame)
    return events, all_notes_off


def render_stream(render, blocks, state_file=None):
    """The plug-in's stream over that many blocks of playing: (sample, bytes)."""
    command = [render, "--sample-rate", str(SAMPLE_RATE), "--block-size", str(PERIOD),
               "--blocks", str(blocks), "--events"]
    if state_file:
        command += ["--state", state_file]
    else:
        for parameter_id, value in SETTINGS.items():
            command += ["--set", "%s=%s" % (parameter_id, value)]
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    if result.returncode != 0:
        raise Failure("sorvadine-render failed: " + result.stderr.strip())
    stream = []
    for line in result.stdout.splitlines():
        fields = line.split()
        stream.append((int(fields[0]), "".join(fields[1:]).lower()))
    return stream


def is_note_on(data):
    return data[0] == "9" and data[4:6] != "00"


def is_note_off(data):
    return data[0] == "8" or (data[0] == "9" and data[4:6] == "00")


def with_stops(stream, lengths):
    """The stream cut into rolls of those lengths (in samples of playing).

    Stopped blocks do not move the plug-in's random streams on, so the notes
    of rolls one after another are the uninterrupted stream; at each stop the
    note-offs of the notes still sounding come at once, in the order they are
    pending, and so no longer come later. Returns one list per roll, each
    event with its sample from the start of that roll."""
    rolls = []
    pending = []        # notes whose note-off is still to come, in order
    released = set()    # notes released at a stop whose natural note-off is still in the stream
    index = 0
    start = 0
    for length in lengths:
        end = start + length
        events = []
        while index < len(stream) and stream[index][0] < end:
            sample, data = stream[index]
            index += 1
            note = data[2:4]
            if is_note_on(data):
                # A note that starts again replaces its pending note-off.
                released.discard(note)
                if note in pending:
                    pending.remove(note)
                pending.append(note)
            elif is_note_off(data):
                if note in released:
                    released.discard(note)
                    continue
                if note in pending:
                    pending.remove(note)
            events.append((sample - start, data))
        for note in pending:
            events.append((length, "80%s00" % note))
            released.add(note)
        pending = []
        rolls.append(events)
        start = end
    return rolls


def compare_roll(captured, expected, label):
    """Captured (frame, bytes) against expected (sample, bytes) of one roll:
    the same events in the same order, each at its sample within a JACK
    cycle, and spaced as expected give or take whole cycles that a busy
    machine lost. Returns (failures, cycles of shift)."""
    failures = []
    if [d for _, d in captured] != [d for _, d in expected]:
        for i, (c, e) in enumerate(zip(captured + [None] * len(expected), expected + [None] * len(captured))):
            if c is None or e is None or c[1] != e[1]:
                failures.append("%s: %d events where sorvadine-render has %d; first difference at event %d: %s instead of %s"
                                % (label, len(captured), len(expected), i,
                                   "%s at %d" % (c[1], c[0]) if c else "nothing",
                                   "%s at %d" % (e[1], e[0]) if e else "nothing"))
                break
        return failures, 0

    shift = 0
    for i, ((frame, data), (sample, _)) in enumerate(zip(captured, expected)):
        if (frame - sample) % PERIOD != 0:
            failures.append("%s: event %d (%s) at sample %d of its cycle, expected %d"
                            % (label, i, data, frame % PERIOD, sample % PERIOD))
            break
        if i > 0:
            # jack_midi_dump counts the frames of the cycles it is given, and
            # either Ardour or it may miss a cycle on a busy machine.
            shift += abs((frame - captured[i - 1][0]) - (sample - expected[i - 1][0])) // PERIOD
    return failures, shift


def sounding_after(events):
    sounding = set()
    for _, data in events:
        if is_note_on(data):
            sounding.add(data[2:4])
        elif is_note_off(data):
            sounding.discard(data[2:4])
    return sounding


def split_captured(captured, counts):
    """The captured stream cut after the given numbers of events."""
    parts, at = [], 0
    for count in counts:
        parts.append(captured[at:at + count])
        at += count
    return parts, captured[at:]


# ---------------------------------------------------------------------------
# VST3 states: Ardour keeps a VST3 plug-in's state in the session as the
# content of a preset file (a header with the class ID, the chunks, a list
# of the chunks); the component's chunk holds what the plug-in saved.

def preset_file(component_state, class_id):
    header_size = 4 + 4 + 32 + 8
    return (b"VST3" + struct.pack("<i", 1) + class_id.encode("ascii")
            + struct.pack("<q", header_size + len(component_state))
            + component_state
            + b"List" + struct.pack("<i", 1) + b"Comp" + struct.pack("<qq", header_size, len(component_state)))


def put_state_into_session(session_file, component_state, class_id):
    with open(session_file) as f:
        text = f.read()
    processor = re.search(r'<Processor [^>]*type="vst3"[^>]*unique-id="%s".*?</Processor>' % class_id, text, re.S)
    if not processor or "<chunk>" not in processor.group(0):
        raise Failure("the saved session holds no VST3 state for the plug-in")
    replaced = re.sub(r"<chunk>.*?</chunk>",
                      "<chunk>%s</chunk>" % base64.b64encode(preset_file(component_state, class_id)).decode("ascii"),
                      processor.group(0), count=1, flags=re.S)
    with open(session_file, "w") as f:
        f.write(text[:processor.start()] + replaced + text[processor.end():])


# ---------------------------------------------------------------------------

class Run:
    def __init__(self, ardour, kind, bundle, render, uri, work, processes):
        self.ardour = ardour
        self.kind, self.bundle, self.render, self.uri = kind, bundle, render, uri
        self.work, self.processes = work, processes
        self.server = "sorvadine-ardour-%d" % os.getpid()
        home = os.path.join(work, "home")
        os.makedirs(home, exist_ok=True)
        self.env = dict(os.environ,
                        HOME=home,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        JACK_DEFAULT_SERVER=self.server,
                        JACK_NO_START_SERVER="1")
        bundle_folder = os.path.dirname(os.path.abspath(bundle))
        # Only the build's bundles are found: LV2 hosts look in LV2_PATH,
        # Ardour for VST3 in its configured path. The LV2 core bundle, which
        # defines the plug-in classes, comes along on its own, without the
        # rest of the system's LV2 folder, where a Sorvadine may be installed.
        specs = os.path.join(work, "lv2-specs")
        os.makedirs(specs, exist_ok=True)
        if os.path.isdir(LV2_CORE_BUNDLE):
            os.symlink(LV2_CORE_BUNDLE, os.path.join(specs, os.path.basename(LV2_CORE_BUNDLE)))
        self.env["LV2_PATH"] = (bundle_folder + os.pathsep if kind == "lv2" else "") + specs
        config = os.path.join(self.env["XDG_CONFIG_HOME"], ardour.folder_name)
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "config"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<Ardour>\n  <Config>\n'
                    '    <Option name="plugin-path-vst3" value="%s"/>\n'
                    '  </Config>\n</Ardour>\n' % (bundle_folder if kind == "vst3" else os.path.join(work, "no-vst3")))
        self.jackd = None
        self.jack_log = None
        self.jack_logs = []
        self.stage_number = 0
        self.class_id = None
        self.all_notes_off = []     # frames of Ardour's all-notes-off in the last capture
        # Why servers were started again within this run, for the final result.
        self.restarts = []

    # -- JACK ---------------------------------------------------------------

    def start_jack(self):
        for attempt in range(1, JACK_ATTEMPTS + 1):
            self.jack_log = os.path.join(self.work, "jackd-%d.log" % (len(self.jack_logs) + 1))
            self.jack_logs.append(self.jack_log)
            # Synchronous mode: a cycle ends when every client has run, so
            # jack_midi_dump reads what Ardour wrote in that cycle even when
            # Ardour is late on a busy machine.
            self.jackd = self.processes.start(
                "jackd", ["jackd", "-S", "-n", self.server, "-d", "dummy", "-r", str(SAMPLE_RATE), "-p", str(PERIOD)],
                env=self.env, stdin=subprocess.DEVNULL, stdout=open(self.jack_log, "w"), stderr=subprocess.STDOUT)
            if wait_for(lambda: "system:playback_1" in jack_ports(self.env) or self.jackd.poll() is not None, 15) \
                    and self.jackd.poll() is None:
                return
            self.processes.stop(self.jackd)
            self.restarts.append("the JACK dummy server did not come up (server %d of %d; log %s)"
                                 % (attempt, JACK_ATTEMPTS, self.jack_log))
            print("ardour: " + self.restarts[-1])
        raise Failure("the JACK dummy server never came up in %d attempts" % JACK_ATTEMPTS)

    def restart_jack(self):
        self.processes.stop(self.jackd)
        self.start_jack()

    def server_log_tail(self, lines=3):
        with open(self.jack_log, errors="replace") as f:
            return " | ".join(f.read().strip().splitlines()[-lines:]) or "(no output)"

    def server_misreads(self):
        """The first line in which the server logged a request it could not read."""
        with open(self.jack_log, errors="replace") as f:
            for line in f:
                if re.match(r"(CheckSize error|CheckRead error|Unknown request)", line):
                    return line.strip()
        return None

    def ardour_connected(self):
        """Whether a client other than the server's own and the monitor has ports."""
        return any(port.split(":")[0] not in ("system", "midi-monitor") for port in jack_ports(self.env) if ":" in port)

    # -- Ardour -------------------------------------------------------------

    def scan_vst3(self):
        env = dict(self.env, LD_LIBRARY_PATH=self.ardour.libraries)
        result = subprocess.run([self.ardour.vst3_scanner, "-f", self.bundle], env=env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=60)
        cache = os.path.join(self.env["XDG_CACHE_HOME"], self.ardour.folder_name, "vst")
        entries = []
        for name in sorted(os.listdir(cache)) if os.path.isdir(cache) else []:
            with open(os.path.join(cache, name), errors="replace") as f:
                entries += re.findall(r'<VST3Info uid="([0-9A-F]{32})" name="Sorvadine"', f.read())
        if result.returncode != 0 or len(entries) != 1:
            raise Failure("Ardour's VST3 scanner did not index the bundle:\n" + result.stdout + result.stderr)
        # Ardour names a VST3 plug-in by its class ID.
        self.class_id = entries[0]

    def lua(self, body, values, seconds, capture=True, mark=None, seconds_after_mark=None, server_may_go=False):
        """Runs a Lua script in the session tool while jack_midi_dump records;
        returns (the "@@" lines, the recorded events, whether it finished).
        It gets that many seconds, or once it reports the mark, that many
        more from then. A run that is expected to hang may take the JACK
        server down with it: then that is not taken for a halted server."""
        self.stage_number += 1
        name = "stage%d (%s.lua)" % (self.stage_number, body)
        script = os.path.join(self.work, "stage%d.lua" % self.stage_number)
        with open(script, "w") as f:
            f.write(lua_prelude(values) + lua_source("common") + lua_source(body))
        log_path = os.path.join(self.work, "stage%d.log" % self.stage_number)
        dump_path = os.path.join(self.work, "stage%d.dump" % self.stage_number)

        dump = None
        if capture:
            dump = self.processes.start("jack_midi_dump", ["stdbuf", "-oL", "jack_midi_dump", "-a", "midi-monitor"],
                                        env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=open(dump_path, "w"), stderr=subprocess.DEVNULL)
            if not wait_for(lambda: "midi-monitor:input" in jack_ports(self.env) or dump.poll() is not None, 15) \
                    or dump.poll() is not None:
                self.processes.stop(dump)
                raise ServerHalted("jack_midi_dump could not join the JACK server before %s (server log %s: %s)"
                                   % (name, self.jack_log, self.server_log_tail()))

        ardour = self.processes.start("ardour", [self.ardour.lua, script], env=self.env, stdin=subprocess.DEVNULL,
                                      stdout=open(log_path, "w"), stderr=subprocess.STDOUT)
        def marked():
            with open(log_path, errors="replace") as f:
                return ("@@ %s\n" % mark) in f.read()

        # A JACK server that halts leaves Ardour waiting: stop waiting then too.
        # Whether Ardour had joined the server tells a server that fell over
        # on its own from one that went down with its client.
        deadline = time.monotonic() + seconds
        connected = False
        next_look = 0
        while ardour.poll() is None and (server_may_go or self.jackd.poll() is None) and time.monotonic() < deadline:
            if mark and marked():
                deadline = min(deadline, time.monotonic() + seconds_after_mark)
                mark = None
            if not connected and time.monotonic() >= next_look:
                connected = self.ardour_connected()
                next_look = time.monotonic() + 0.5
            time.sleep(0.1)
        finished = ardour.poll() is not None
        self.processes.stop(ardour)
        if dump is not None:
            time.sleep(0.2)
            self.processes.stop(dump)

        with open(log_path, errors="replace") as f:
            log = f.read()
        lines = [line[3:].split() for line in log.splitlines() if line.startswith("@@ ")]
        events = []
        self.all_notes_off = []
        if capture:
            with open(dump_path) as f:
                events, self.all_notes_off = parse_dump(f.read())

        # JACK drops (zombifies) a client whose cycle overran, as a slow or
        # stuck plug-in makes it do, and Ardour then reports the engine
        # halted; a server can also go down with such a client. Only a server
        # that went away before Ardour had joined it is the server's own fault.
        halted = re.search(r"JACK.*(halted|zombified|shut ?down)", log, re.I)
        if not server_may_go and (self.jackd.poll() is not None or halted):
            connected = connected or bool(halted) or any(line and line[0] != "error" for line in lines)
            where = "Ardour's log %s: %s; server log %s: %s" % (
                log_path, halted.group(0) if halted else "(no word of it)", self.jack_log, self.server_log_tail())
            if self.jackd.poll() is not None and not connected:
                raise ServerHalted("the JACK server went away during %s before Ardour had joined it (%s)" % (name, where))
            if self.jackd.poll() is not None:
                raise Failure("the JACK server went away under Ardour during %s, with the plug-in running (%s)"
                              % (name, where))
            # Now and then the server misreads a request on a client's socket
            # (libjack's requests from several threads of one client cross)
            # and closes that client: the server's fault, not the plug-in's,
            # which makes no requests of JACK.
            misread = self.server_misreads()
            if misread:
                raise ServerHalted("the JACK server misread a request from Ardour during %s and closed its "
                                   "connection (%s; the server logged: %s)" % (name, where, misread))
            raise Failure("JACK dropped Ardour during %s, as it drops a client whose cycle overran (a slow or stuck "
                          "plug-in does that) (%s)" % (name, where))
        errors = [" ".join(line[1:]) for line in lines if line and line[0] == "error"]
        if errors:
            raise Failure("Ardour: " + "; ".join(errors))
        # Some Ardour versions abort while the session tool exits, after the
        # script has run to its end: only that, only there, is let through.
        after_done = log.split("@@ done\n", 1)[1].strip() if "@@ done\n" in log else None
        aborted_at_exit = (finished and ardour.returncode != 0 and after_done == ABORT_AT_EXIT.get(self.ardour.major))
        if aborted_at_exit:
            print("ardour: the session tool of Ardour %s aborted as it exited, after %s had run to its end (%s)"
                  % (self.ardour.version, name, after_done))
        if finished and ardour.returncode != 0 and not aborted_at_exit or "Error:" in log:
            raise Failure("Ardour's Lua run %s failed:\n%s" % (name, log[-3000:]))
        return lines, events, finished


def session_values(run, session):
    values = {"SESSION_FOLDER": session, "SAMPLE_RATE": SAMPLE_RATE,
              "SETTINGS": SETTINGS if run.kind == "lv2" else {}}
    if run.kind == "lv2":
        values.update(PLUGIN_ID=run.uri, PLUGIN_TYPE=LuaCode("ARDOUR.PluginType.LV2"))
    else:
        values.update(PLUGIN_ID=run.class_id, PLUGIN_TYPE=LuaCode("ARDOUR.PluginType.VST3"))
    return values


def check_listing(lines, kind):
    listed = [line[1:] for line in lines if line[0] == "listed"]
    wanted = "LV2" if kind == "lv2" else "VST3"
    mine = [entry for entry in listed if entry[0] == wanted]
    if not mine:
        return ["Ardour does not list the %s (listed: %s)" % (wanted, listed)]
    audio_in, midi_in, audio_out, midi_out = (int(n) for n in mine[0][1:5])
    category = " ".join(mine[0][5:])
    print("ardour: listed as %s in the category '%s', with %d audio and %d MIDI inputs, %d audio and %d MIDI outputs"
          % (wanted, category, audio_in, midi_in, audio_out, midi_out))
    failures = []
    if (audio_in, midi_in, audio_out, midi_out) != (0, 1, 0, 1):
        failures.append("Ardour lists the %s with %d/%d audio and %d/%d MIDI inputs/outputs, expected no audio and one MIDI each way"
                        % (wanted, audio_in, audio_out, midi_in, midi_out))
    # Ardour files an LV2 under the label of its plug-in class.
    if kind == "lv2" and category != "MIDI Plugin":
        failures.append("Ardour files the LV2 under '%s', not among the MIDI plug-ins" % category)
    return failures


def check_rolls(lines, captured, label, stream, requested):
    """Compares the rolls a stage reported against the render's stream;
    requested are the rolls' lengths in seconds of wall-clock time.
    Returns (failures, the rolls' lengths, the rest of the capture)."""
    segments = [(int(line[1]), int(line[2])) for line in lines if line[0] == "segment"]
    lengths = [end - start for start, end in segments]
    failures = []
    if len(lengths) != len(requested):
        failures.append("%s: Ardour reported %d rolls, not %d" % (label, len(lengths), len(requested)))
    for number, (length, seconds) in enumerate(zip(lengths, requested), 1):
        if length % PERIOD != 0:
            failures.append("%s: Ardour rolled %d samples, not whole cycles" % (label, length))
        # The synchronous server waits for a late client instead of dropping
        # it: a plug-in that overruns its cycles slows the transport down.
        if length < MIN_ROLL_SPEED * seconds * SAMPLE_RATE:
            failures.append("%s, roll %d: the transport moved %.2f s in %.2f s of rolling: JACK's cycles ran slow, "
                            "as they do when a client overruns them" % (label, number, length / SAMPLE_RATE, seconds))
    expected = with_stops(stream, lengths)
    parts, rest = split_captured(captured, [len(e) for e in expected])
    for number, (got, want) in enumerate(zip(parts, expected), 1):
        roll_label = "%s, roll %d" % (label, number)
        roll_failures, shift = compare_roll(got, want, roll_label)
        failures += roll_failures
        if shift > MAX_SHIFT_CYCLES:
            failures.append("%s: the events are %d JACK cycles (%.0f ms) off sorvadine-render's spacing, more than "
                            "the %d cycles a busy machine may lose"
                            % (roll_label, shift, shift * PERIOD * 1000 / SAMPLE_RATE, MAX_SHIFT_CYCLES))
        left = sounding_after(got)
        if left:
            failures.append("%s: %d notes still sound after the stop: %s" % (roll_label, len(left), sorted(left)))
        if not [e for e in want if is_note_on(e[1])]:
            failures.append("%s: no notes in %.2f s of rolling" % (roll_label, lengths[number - 1] / SAMPLE_RATE))
        print("ardour: %s: %.2f s rolled, %d events %s sorvadine-render's, %d cycles of shift, %d notes released at the stop"
              % (roll_label, lengths[number - 1] / SAMPLE_RATE, len(got), "differ from" if roll_failures else "equal to",
                 shift, sum(1 for s, d in want if s == lengths[number - 1])))
    return failures, lengths, rest


def check_releases(captured, all_notes_off, stops, label):
    """At each of Ardour's all-notes-off messages, which it sends after a
    stop, every note the plug-in started must have had its note-off already:
    a host that sends none would leave it sounding. Returns the failures."""
    failures = []
    if len(all_notes_off) < stops:
        return ["%s: Ardour sent %d all-notes-off messages for %d stops; nothing to check the releases against"
                % (label, len(all_notes_off), stops)]
    held_at = 0
    for frame in all_notes_off:
        held = sounding_after([e for e in captured if e[0] <= frame])
        if held:
            held_at += 1
            offs = [e[0] for e in captured if e[0] > frame and is_note_off(e[1]) and e[1][2:4] in held]
            failures.append("%s: %d notes the plug-in started had no note-off yet at Ardour's all-notes-off, "
                            "%.3f s into the capture: %s%s"
                            % (label, len(held), frame / SAMPLE_RATE, sorted(held),
                               "; the plug-in sent the first only %.3f s later" % ((offs[0] - frame) / SAMPLE_RATE)
                               if offs else ""))
    print("ardour: %s: %d of Ardour's %d all-notes-off messages came with notes the plug-in had not released"
          % (label, held_at, len(all_notes_off)))
    return failures


def check_bypass(lines, rest, stream_after, label):
    """The bypass roll and the roll after it: until the bypass the stream goes
    on as the render's; at the bypass every sounding note is released at once,
    at the start of a cycle, and nothing more comes while bypassed; once the
    plug-in works again, notes come again and the last stop leaves none on.
    Returns the failures."""
    failures = []
    bypass = [line for line in lines if line[0] == "bypass"]
    if not bypass or not rest or not stream_after:
        return ["%s: the bypass run did not report or gave no events" % label]
    start, bypassed_at, stopped_at, still_enabled = (int(n) for n in bypass[0][1:5])
    if still_enabled:
        failures.append("%s: Ardour did not bypass the plug-in" % label)
    bypass_position, stop_position = bypassed_at - start, stopped_at - start

    # Positions in samples from the roll's start, in JACK frames: give or
    # take whole cycles that a busy machine lost, and a few cycles until
    # Ardour applies the bypass, so the bounds are generous; they only tell
    # the bypass from the stop, which comes 1.5 s later.
    origin = rest[0][0] - stream_after[0][0]
    margin = SAMPLE_RATE // 4

    def at(event):
        return event[0] - origin

    matched = 0
    while (matched < min(len(rest), len(stream_after))
           and rest[matched][1] == stream_after[matched][1]
           and (at(rest[matched]) - stream_after[matched][0]) % PERIOD == 0
           and at(rest[matched]) <= bypass_position + margin):
        matched += 1
    if matched == 0:
        return failures + ["%s: the roll before the bypass does not begin as sorvadine-render's stream" % label]

    sounding = sounding_after(rest[:matched])
    bypassed = [e for e in rest[matched:] if at(e) < stop_position + PERIOD]
    later = rest[matched + len(bypassed):]

    released = []
    for event in bypassed:
        if is_note_off(event[1]) and event[1][2:4] in sounding and (not released or event[0] == released[0][0]):
            released.append(event)
        else:
            break
    notes = {d[2:4] for _, d in released}

    if not sounding:
        failures.append("%s: no note was sounding when the bypass came; nothing to check" % label)
    elif notes != sounding:
        held = sorted(sounding - notes)
        offs = [at(e) for e in later if is_note_off(e[1]) and e[1][2:4] in held]
        failures.append("%s: %d of %d sounding notes held through the bypass (%.2f s to %.2f s of the roll)%s"
                        % (label, len(held), len(sounding), bypass_position / SAMPLE_RATE, stop_position / SAMPLE_RATE,
                           "; their note-offs came only at %.2f s, after the plug-in worked again" % (offs[0] / SAMPLE_RATE)
                           if offs else ""))
    else:
        if released[0][0] % PERIOD != 0:
            failures.append("%s: the bypass note-offs at sample %d of a cycle, not at its start"
                            % (label, released[0][0] % PERIOD))
        if not bypass_position - 2 * PERIOD <= at(released[0]) <= bypass_position + margin:
            failures.append("%s: the notes were released %.3f s into the roll; the bypass came at %.3f s"
                            % (label, at(released[0]) / SAMPLE_RATE, bypass_position / SAMPLE_RATE))
    extra = bypassed[len(released):]
    if extra:
        failures.append("%s: %d events while bypassed, first %s at %.3f s (bypass at %.3f s)"
                        % (label, len(extra), extra[0][1], at(extra[0]) / SAMPLE_RATE, bypass_position / SAMPLE_RATE))

    if not [e for e in later if is_note_on(e[1])]:
        failures.append("%s: no notes once the plug-in works again" % label)
    left = sounding_after(rest)
    if left:
        failures.append("%s: %d notes still sound after the last stop: %s" % (label, len(left), sorted(left)))

    print("ardour: %s: %d events equal sorvadine-render's before the bypass at %.2f s, %d notes sounding, %d released%s; "
          "%d events once it worked again"
          % (label, matched, bypass_position / SAMPLE_RATE, len(sounding), len(notes),
             " at %.3f s" % (at(released[0]) / SAMPLE_RATE) if released else "", len(later)))
    return failures


def run_format(run):
    failures = []
    if run.kind == "vst3":
        run.scan_vst3()

    session = os.path.join(run.work, "session")
    values = session_values(run, session)

    lines, _, finished = run.lua("create", values, 60, capture=False)
    if not finished:
        raise Failure("Ardour did not finish making the session within 60 s")
    failures += check_listing(lines, run.kind)
    if run.kind == "lv2":
        controls = [line[1] for line in lines if line[0] == "control"]
        set_ids = [line[1].replace("_23", "#") for line in lines if line[0] == "set"]
        print("ardour: Ardour offers %d LV2 parameter controls" % len(controls))
        if sorted(set_ids) != sorted(SETTINGS):
            failures.append("Ardour has no control for %s" % sorted(set(SETTINGS) - set(set_ids)))

    state_file = None
    if run.kind == "vst3":
        state_file = os.path.join(run.work, "state.bin")
        command = [run.render, "--blocks", "1", "--save-state", state_file]
        for parameter_id, value in SETTINGS.items():
            command += ["--set", "%s=%s" % (parameter_id, value)]
        subprocess.run(command, check=True, capture_output=True, timeout=60)
        with open(state_file, "rb") as f:
            put_state_into_session(os.path.join(session, "sorvadine.ardour"), f.read(), run.class_id)

    if failures:
        return failures

    # Three rolls and stops; then, opened again, a roll, a bypass and a roll.
    stream = render_stream(run.render, 20 * SAMPLE_RATE // PERIOD, state_file)

    # Two long rolls, then quick ones: 1 s rolling and 0.6 s stopped, six
    # times in a row.
    rolls = [2.0, 1.5] + [QUICK_ROLL] * QUICK_STOPS
    lines, captured, finished = run.lua("play", dict(values, ROLLS=rolls, STOP=QUICK_STOP, BYPASS=False), 60)
    if not finished:
        raise Failure("Ardour did not finish rolling within 60 s")
    roll_failures, _, rest = check_rolls(lines, captured, "first session run", stream, rolls)
    failures += roll_failures
    failures += check_releases(captured, run.all_notes_off, len(rolls), "first session run")
    if rest:
        failures.append("first session run: %d events after the last stop, first %s" % (len(rest), rest[0][1]))

    lines, captured, finished = run.lua("play", dict(values, ROLLS=[2.0], STOP=QUICK_STOP, BYPASS=True), 60)
    if not finished:
        raise Failure("Ardour did not finish the reopened session's rolls within 60 s")
    roll_failures, lengths, rest = check_rolls(lines, captured, "reopened session", stream, [2.0])
    failures += roll_failures
    failures += check_releases(captured, run.all_notes_off, 3, "reopened session")

    # The bypass roll goes on from where the plug-in's stream stood.
    stream_after = with_stops(stream, lengths + [10 ** 9])[-1]
    failures += check_bypass(lines, rest, stream_after, "reopened session, bypass")

    if run.kind == "vst3":
        failures += load_preset_files(run, values, state_file)
    return failures


def load_preset_files(run, values, state_file):
    """Loads .vstpreset files in the session; reports whether Ardour hangs."""
    folder = os.path.join(run.env["HOME"], ".vst3", "presets", "Sorvadine", "Sorvadine")
    os.makedirs(folder, exist_ok=True)
    with open(state_file, "rb") as f:
        saved = f.read()
    # The framework's binary form of a state whose text is not XML at all.
    refused = b"VC2!" + struct.pack("<i", 8) + b"refused\0"
    failures = []
    for name, what, state in (("Saved", "with the saved state", saved),
                              ("Refused", "with a state Sorvadine refuses", refused)):
        with open(os.path.join(folder, name + ".vstpreset"), "wb") as preset:
            preset.write(preset_file(state, run.class_id))
        # Ardour, hanging, holds up a cycle of the synchronous JACK server,
        # which does not always survive Ardour being stopped: each load gets
        # a server of its own. Loading a preset takes milliseconds.
        run.restart_jack()
        lines, _, finished = run.lua("preset", dict(values, PRESET_NAME=name), 60, capture=False,
                                     mark="loading", seconds_after_mark=5, server_may_go=True)
        if not [line for line in lines if line[0] == "loading"]:
            failures.append("the preset run did not get as far as loading the preset %s" % what)
            continue
        loaded = [line for line in lines if line[0] == "loaded"]
        outcome = "hangs" if not finished and not loaded else (loaded[0][1] if loaded else "nothing")
        expected = PRESET_OUTCOMES.get(run.ardour.major, {}).get(name)
        print("ardour: loading a .vstpreset %s in Ardour %s: %s"
              % (what, run.ardour.version, "hung, not returned 5 s into the load" if outcome == "hangs"
                 else "returned " + outcome))
        if expected is None:
            failures.append("loading a .vstpreset %s in Ardour %s %s; nothing is recorded for Ardour %d: put the "
                            "outcome into PRESET_OUTCOMES and the Ardour section of docs/hosts.md"
                            % (what, run.ardour.version, "hangs" if outcome == "hangs" else "returns " + outcome,
                               run.ardour.major))
        elif outcome != expected:
            failures.append("loading a .vstpreset %s in Ardour %s %s, where docs/hosts.md says it %s: the Ardour section "
                            "of docs/hosts.md and PRESET_OUTCOMES are out of date"
                            % (what, run.ardour.version, "hangs" if outcome == "hangs" else "returns " + outcome,
                               "hangs" if expected == "hangs" else "returns " + expected))
    return failures


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in ("lv2", "vst3") or (sys.argv[1] == "lv2" and len(sys.argv) != 5):
        print(__doc__, file=sys.stderr)
        return 2
    kind, bundle, render = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    uri = sys.argv[4] if len(sys.argv) == 5 else ""

    processes = Processes()
    work = tempfile.mkdtemp(prefix="sorvadine-ardour-")

    def on_signal(number, _frame):
        processes.stop_all()
        shutil.rmtree(work, ignore_errors=True)
        if number == signal.SIGALRM:
            print("FAIL: the Ardour run did not finish within %d s" % OVERALL_SECONDS)
        sys.exit(128 + number)

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    # Whatever hangs, everything is stopped within a bounded time.
    signal.signal(signal.SIGALRM, on_signal)
    signal.alarm(OVERALL_SECONDS)

    started = time.monotonic()
    failures = []
    retried = []    # why each earlier attempt was given up, in order
    ardour = None
    try:
        ardour = Ardour()
        print("ardour: using Ardour %s (%s)" % (ardour.version, ardour.lua))
        for attempt in range(1, JACK_ATTEMPTS + 1):
            run = Run(ardour, kind, bundle, render, uri, os.path.join(work, "attempt%d" % attempt), processes)
            try:
                run.start_jack()
                failures = run_format(run)
                break
            except ServerHalted as halted:
                # Only the server's own failures are tried again.
                failures = ["the JACK dummy server failed in each of %d attempts" % JACK_ATTEMPTS]
                retried.append("attempt %d: %s" % (attempt, halted))
                print("ardour: %s; trying again on a new server" % retried[-1])
            except Failure as failure:
                failures = [str(failure)]
                break
            finally:
                processes.stop_all()
                retried += ["attempt %d: %s" % (attempt, restart) for restart in run.restarts]
    except Failure as failure:
        failures = [str(failure)]
    finally:
        processes.stop_all()
        # The logs the failures name stay, also those of a server that failed.
        if failures or retried:
            print("ardour: logs kept in %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)

    for reason in retried:
        print("ardour: earlier failure of the JACK server, %s" % reason)
    for failure in failures:
        print("FAIL:", failure)
    print("ardour: %s run in Ardour %s took %.0f s, %d JACK server failures before; %s"
          % (kind, ardour.version if ardour else "?", time.monotonic() - started, len(retried),
             "failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
