#!/usr/bin/env python3
"""End to end in Ardour.

Runs the built LV2 or VST3 bundle in Ardour's headless Lua session tool on a
private JACK server (dummy backend), with Ardour's configuration, caches and
home in a scratch folder, and records the MIDI track's output with
jack_midi_dump. It checks that:

  - Ardour lists the plug-in with one MIDI input, one MIDI output and no audio
    (for the VST3, after Ardour's own scanner has indexed the bundle: the
    session tool only reads the scan cache), the LV2 among the MIDI plug-ins;
  - a MIDI track with Sorvadine, set to a density, a note length, a range and
    some pitch classes, gives event for event the stream that sorvadine-render
    gives for the same settings, over several rolls and stops; a stop sends
    the note-offs of every sounding note at once, leaving no key on;
  - the session saved, closed and opened again gives the same stream again;
  - bypassing the plug-in while the transport rolls releases every sounding
    note at once and sends nothing more while bypassed.

The LV2 is set through Ardour's controls for its parameters; the VST3, whose
parameters Ardour does not list, through a state saved by sorvadine-render
and put into the session file as the plug-in's saved state.

VST3 preset files (.vstpreset) are also loaded: one with the saved state
and one with a state that Sorvadine refuses, so that its restore changes
nothing. Ardour 7.3 is known to hang there (see the README); each load runs
in its own session run, stopped 5 s into the load, and its outcome is only
reported.

JACK's dummy server now and then falls over on a busy machine: a server that
does not come up is started again, and a run during which it halted, or
logged faults of its own while the checks failed, is repeated on a new one,
a bounded number of times. Every process the test starts is stopped again by
its process id, within a bounded time, whatever happens; the scratch folder
is removed.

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

# The Lua session tool and Ardour's VST3 scanner, as Debian installs them.
ARDOUR_LUA = "ardour7-lua"
ARDOUR_LIBRARIES = "/usr/lib/ardour7"
VST3_SCANNER = os.path.join(ARDOUR_LIBRARIES, "ardour-vst3-scanner")
LV2_CORE_BUNDLE = "/usr/lib/lv2/core.lv2"

SETTINGS = {"notesPerSecond": 25, "noteLength": 0.25,
            "noteRangeLowerLimit": 48, "noteRangeUpperLimit": 72,
            "velocityLowerBound": 30, "velocityUpperBound": 110,
            "noiseGenerationSeed": 77,
            "C_Bool": 1, "E_Bool": 1, "G_Bool": 1, "A#_Bool": 1}

JACK_ATTEMPTS = 3
OVERALL_SECONDS = 270


class Failure(Exception):
    pass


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
# Lua for the session tool. Every line the checks read starts with "@@".

LUA_COMMON = r"""
if AudioEngine:set_backend ("JACK", "", "") == nil then
  print ("@@ error no JACK backend"); os.exit (1)
end

function say (...)
  local parts = {}
  for _, v in ipairs ({...}) do parts[#parts + 1] = tostring (v) end
  print ("@@ " .. table.concat (parts, " "))
  io.stdout:flush ()
end

function settle (condition)
  for _ = 1, 200 do
    if condition () then return true end
    sleep (0.05)
  end
  say ("error", "the transport did not follow a request")
  os.exit (1)
end

function open_session ()
  if load_session (SESSION_FOLDER, "sorvadine") == nil then
    say ("error", "cannot open the session"); os.exit (1)
  end
end

function sorvadine_insert ()
  local track = Session:route_by_name ("Sorvadine")
  assert (track and not track:isnil (), "no track")
  local proc = track:nth_plugin (0)
  assert (not proc:isnil (), "no plug-in on the track")
  return track, proc
end

function connect_monitor (track)
  local port = track:output ():midi (0)
  port:connect ("midi-monitor:input")
  if not port:connected_to ("midi-monitor:input") then
    say ("error", "cannot connect " .. port:name () .. " to the monitor"); os.exit (1)
  end
end

function start_rolling ()
  local from = Session:transport_sample ()
  Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
  settle (function () return Session:transport_rolling () end)
  return from
end

function stop_rolling ()
  Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  settle (function () return not Session:transport_rolling () end)
  -- Let a few stopped cycles, and with them the released note-offs, through.
  sleep (0.3)
  return Session:transport_sample ()
end

-- Rolls for a while and stops; reports the transport positions it rolled between.
function roll (seconds, tag)
  local from = start_rolling ()
  sleep (seconds)
  say (tag or "segment", from, stop_rolling ())
end
"""

LUA_CREATE = r"""
if create_session (SESSION_FOLDER, "sorvadine", SAMPLE_RATE) == nil then
  say ("error", "cannot create the session"); os.exit (1)
end

for info in ARDOUR.LuaAPI.list_plugins ():iter () do
  if info.unique_id == PLUGIN_ID then
    say ("listed", ARDOUR.PluginType.name (info.type), info.n_inputs:n_audio (), info.n_inputs:n_midi (),
         info.n_outputs:n_audio (), info.n_outputs:n_midi (), info.category)
  end
end

local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local tracks = Session:new_midi_track (midi, midi, true, ARDOUR.PluginInfo (), nil, nil, 1, "Sorvadine",
                                       ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = tracks:front ()
local proc = ARDOUR.LuaAPI.new_plugin (Session, PLUGIN_ID, PLUGIN_TYPE, "")
if proc:isnil () then say ("error", "Ardour cannot make the plug-in"); os.exit (1) end
if track:add_processor_by_index (proc, 0, nil, true) ~= 0 then
  say ("error", "Ardour cannot put the plug-in on the track"); os.exit (1)
end

-- Ardour offers the LV2 parameters as property controls named after the
-- plug-in URI and the parameter ID.
local automatable = proc:to_automatable ()
for parameter in automatable:all_automatable_params ():iter () do
  local control = automatable:automation_control (parameter, false)
  local id = string.match (control:name (), "^property%-.*:([^:]+)$")
  if id then
    say ("control", id)
    local value = SETTINGS[id:gsub ("_23", "#")]
    if value ~= nil then
      control:set_value (value, PBD.GroupControlDisposition.NoGroup)
      say ("set", id, value)
    end
  end
end

-- Ardour hands property changes to the plug-in in its next cycles; the
-- plug-in's own state, which the session keeps, has them only then.
sleep (0.5)
Session:save_state ("", false, false, false)
say ("saved")
close_session ()
"""

LUA_PLAY = r"""
open_session ()
local track, proc = sorvadine_insert ()
connect_monitor (track)

for _, seconds in ipairs (ROLLS) do
  roll (seconds)
  sleep (0.3)
end

if BYPASS then
  -- Roll, bypass the plug-in as Ardour's bypass button does, keep rolling,
  -- stop, and only then let it work again.
  local insert = proc:to_insert ()
  local from = start_rolling ()
  sleep (1.5)
  local bypassed_at = Session:transport_sample ()
  insert:enable (false)
  sleep (1.5)
  local stopped_at = stop_rolling ()
  say ("bypass", from, bypassed_at, stopped_at, insert:enabled () and 1 or 0)
  insert:enable (true)
  sleep (0.3)
  roll (1.0, "resumed")
end

Session:save_state ("", false, false, false)
say ("saved")
close_session ()
"""

LUA_PRESET = r"""
open_session ()
local track, proc = sorvadine_insert ()
local plugin = proc:to_insert ():plugin (0)
local preset = plugin:preset_by_label (PRESET_NAME)
if not preset then say ("error", "Ardour does not list the preset"); os.exit (1) end
say ("loading")
say ("loaded", plugin:load_preset (preset))
close_session ()
"""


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
    """(frame, bytes) of every three-byte event jack_midi_dump printed, but
    for the controller resets that Ardour sends itself when a session closes."""
    events = []
    for line in text.splitlines():
        match = re.match(r"\s*(\d+):\s+([0-9a-f]{2}) ([0-9a-f]{2}) ([0-9a-f]{2})\b", line)
        if match and int(match.group(2), 16) & 0xF0 != 0xB0:
            events.append((int(match.group(1)), match.group(2) + match.group(3) + match.group(4)))
    return events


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
    def __init__(self, kind, bundle, render, uri, work, processes):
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
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "ardour7")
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
            print("ardour: the JACK dummy server did not come up (attempt %d of %d)" % (attempt, JACK_ATTEMPTS))
        raise Failure("the JACK dummy server never came up in %d attempts" % JACK_ATTEMPTS)

    def restart_jack(self):
        self.processes.stop(self.jackd)
        self.start_jack()

    def server_faults(self):
        """What the JACK servers logged of their own faults: requests from
        their clients that they could not read, as when they stumble under load."""
        faults = []
        for log in self.jack_logs:
            with open(log, errors="replace") as f:
                faults += [line for line in f.read().splitlines()
                           if re.search(r"Unknown request|CheckSize error|CheckRead error|Cannot connect to client", line)]
        return faults

    # -- Ardour -------------------------------------------------------------

    def scan_vst3(self):
        env = dict(self.env, LD_LIBRARY_PATH=ARDOUR_LIBRARIES)
        result = subprocess.run([VST3_SCANNER, "-f", self.bundle], env=env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=60)
        cache = os.path.join(self.env["XDG_CACHE_HOME"], "ardour7", "vst")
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
        name = "stage%d" % self.stage_number
        script = os.path.join(self.work, name + ".lua")
        with open(script, "w") as f:
            f.write(lua_prelude(values) + LUA_COMMON + body)
        log_path = os.path.join(self.work, name + ".log")
        dump_path = os.path.join(self.work, name + ".dump")

        dump = None
        if capture:
            dump = self.processes.start("jack_midi_dump", ["stdbuf", "-oL", "jack_midi_dump", "-a", "midi-monitor"],
                                        env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=open(dump_path, "w"), stderr=subprocess.DEVNULL)
            if not wait_for(lambda: "midi-monitor:input" in jack_ports(self.env) or dump.poll() is not None, 15) \
                    or dump.poll() is not None:
                self.processes.stop(dump)
                raise ServerHalted("jack_midi_dump did not start")

        ardour = self.processes.start("ardour", [ARDOUR_LUA, script], env=self.env, stdin=subprocess.DEVNULL,
                                      stdout=open(log_path, "w"), stderr=subprocess.STDOUT)
        def marked():
            with open(log_path, errors="replace") as f:
                return ("@@ %s\n" % mark) in f.read()

        # A JACK server that halts leaves Ardour waiting: stop waiting then too.
        deadline = time.monotonic() + seconds
        while ardour.poll() is None and (server_may_go or self.jackd.poll() is None) and time.monotonic() < deadline:
            if mark and marked():
                deadline = min(deadline, time.monotonic() + seconds_after_mark)
                mark = None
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
        if capture:
            with open(dump_path) as f:
                events = parse_dump(f.read())

        if not server_may_go and (self.jackd.poll() is not None
                                  or re.search(r"JACK.*(halted|zombified|shut ?down)", log, re.I)):
            with open(self.jack_log, errors="replace") as f:
                last = (f.read().strip().splitlines() or ["(no output)"])[-1]
            raise ServerHalted("the JACK server went away during %s (its last words: %s)" % (name, last))
        errors = [" ".join(line[1:]) for line in lines if line and line[0] == "error"]
        if errors:
            raise Failure("Ardour: " + "; ".join(errors))
        if finished and ardour.returncode != 0 or "Error:" in log:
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


def check_rolls(lines, captured, label, stream):
    """Compares the rolls a stage reported against the render's stream;
    returns (failures, the rolls' lengths, the rest of the capture)."""
    segments = [(int(line[1]), int(line[2])) for line in lines if line[0] == "segment"]
    lengths = [end - start for start, end in segments]
    failures = []
    for length in lengths:
        if length % PERIOD != 0:
            failures.append("%s: Ardour rolled %d samples, not whole cycles" % (label, length))
    expected = with_stops(stream, lengths)
    parts, rest = split_captured(captured, [len(e) for e in expected])
    for number, (got, want) in enumerate(zip(parts, expected), 1):
        roll_label = "%s, roll %d" % (label, number)
        roll_failures, shift = compare_roll(got, want, roll_label)
        failures += roll_failures
        left = sounding_after(got)
        if left:
            failures.append("%s: %d notes still sound after the stop: %s" % (roll_label, len(left), sorted(left)))
        if not [e for e in want if is_note_on(e[1])]:
            failures.append("%s: no notes in %.2f s of rolling" % (roll_label, lengths[number - 1] / SAMPLE_RATE))
        print("ardour: %s: %.2f s rolled, %d events %s sorvadine-render's, %d cycles of shift, %d notes released at the stop"
              % (roll_label, lengths[number - 1] / SAMPLE_RATE, len(got), "differ from" if roll_failures else "equal to",
                 shift, sum(1 for s, d in want if s == lengths[number - 1])))
    return failures, lengths, rest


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

    lines, _, finished = run.lua(LUA_CREATE, values, 60, capture=False)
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
    stream = render_stream(run.render, 12 * SAMPLE_RATE // PERIOD, state_file)

    lines, captured, finished = run.lua(LUA_PLAY, dict(values, ROLLS=[2.0, 1.5, 1.0], BYPASS=False), 60)
    if not finished:
        raise Failure("Ardour did not finish rolling within 60 s")
    roll_failures, _, rest = check_rolls(lines, captured, "first session run", stream)
    failures += roll_failures
    if rest:
        failures.append("first session run: %d events after the last stop, first %s" % (len(rest), rest[0][1]))

    lines, captured, finished = run.lua(LUA_PLAY, dict(values, ROLLS=[2.0], BYPASS=True), 60)
    if not finished:
        raise Failure("Ardour did not finish the reopened session's rolls within 60 s")
    roll_failures, lengths, rest = check_rolls(lines, captured, "reopened session", stream)
    failures += roll_failures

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
        lines, _, finished = run.lua(LUA_PRESET, dict(values, PRESET_NAME=name), 60, capture=False,
                                     mark="loading", seconds_after_mark=5, server_may_go=True)
        if not [line for line in lines if line[0] == "loading"]:
            failures.append("the preset run did not get as far as loading the preset %s" % what)
            continue
        loaded = [line for line in lines if line[0] == "loaded"]
        if finished or loaded:
            print("ardour: loading a .vstpreset %s returned %s: the README's note on Ardour hanging there "
                  "may be out of date" % (what, loaded[0][1] if loaded else "nothing"))
        else:
            print("ardour: loading a .vstpreset %s hung Ardour, as the README says: it had not returned 5 s into the load" % what)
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
    try:
        for attempt in range(1, JACK_ATTEMPTS + 1):
            run = Run(kind, bundle, render, uri, os.path.join(work, "attempt%d" % attempt), processes)
            run.start_jack()
            try:
                failures = run_format(run)
            except ServerHalted as halted:
                failures, reason = None, str(halted)
            except Failure as failure:
                failures = [str(failure)]
            finally:
                processes.stop_all()

            # A run that failed while the server logged faults of its own is
            # the server's doing: it is repeated on a new one, a few times.
            if failures is not None:
                faults = run.server_faults() if failures else []
                if not faults:
                    break
                reason = "the JACK server faulted (%s)" % faults[0]
                for failure in failures:
                    print("ardour: attempt %d: %s" % (attempt, failure))
            print("ardour: %s (attempt %d of %d)" % (reason, attempt, JACK_ATTEMPTS))
            failures = ["the JACK dummy server kept failing under Ardour, %d attempts: %s" % (JACK_ATTEMPTS, reason)]
    except Failure as failure:
        failures = [str(failure)]
    finally:
        processes.stop_all()
        shutil.rmtree(work, ignore_errors=True)

    for failure in failures:
        print("FAIL:", failure)
    print("ardour: %s run took %.0f s; %s" % (kind, time.monotonic() - started, "failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
