#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""End to end in a real LV2 host.

Starts a private JACK server on the dummy backend, runs the built LV2 bundle
in jalv with chosen controls, plays the JACK transport for a few seconds while
jack_midi_dump records the plug-in's MIDI output, stops the transport, and
checks what came out: about the set density, every note in range and in an
allowed pitch class, and no note left sounding once the transport stopped.

Every process it starts is stopped again by its process id, within a bounded
time, whatever happens.

Usage: jalv_e2e.py LV2_BUNDLE PLUGIN_URI
"""

import atexit
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from processes import Processes

SAMPLE_RATE = 48000
PERIOD = 512
PLAY_SECONDS = 4.0

NOTES_PER_SECOND = 50.0
NOTE_LENGTH = 0.1
LOWER_LIMIT, UPPER_LIMIT = 48, 72
ALLOWED = {0: "C_Bool", 4: "E_Bool", 7: "G_Bool", 10: "A#_Bool"}

# Every parameter of the plug-in; the run sets all but these two.
PARAMETER_IDS = (["noiseGenerationSeed", "notesPerSecond", "noteLength", "velocityUpperBound",
                  "velocityLowerBound", "noteRangeUpperLimit", "noteRangeLowerLimit", "loadSaveState"]
                 + [name + "_Bool" for name in ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]])
UNSET_VALUES = {"noiseGenerationSeed": 1024.0, "loadSaveState": 0.0}


def control_symbol(parameter_id):
    # jalv names a property after the last part of its URI (the plug-in URI,
    # a colon and the parameter ID, with '#' escaped), with every character
    # that a symbol cannot hold turned into '_'.
    return re.sub(r"[^A-Za-z0-9_]", "_", "sorvadine:" + parameter_id.replace("#", "_23"))


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise RuntimeError("timed out waiting for " + what)


def jack_ports(env):
    result = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True, timeout=10)
    return result.stdout.split()


def transport(env, command):
    subprocess.run(["jack_transport"], input=command + "\nexit\n", env=env,
                   capture_output=True, text=True, timeout=10)


def parse_dump(text):
    """(frame, status, note, velocity) of every three-byte event jack_midi_dump printed."""
    events = []
    for line in text.splitlines():
        match = re.match(r"\s*(\d+):\s+([0-9a-f]{2}) ([0-9a-f]{2}) ([0-9a-f]{2})\b", line)
        if match:
            events.append(tuple(int(match.group(1)) if i == 0 else int(match.group(i + 1), 16)
                                for i in range(4)))
    return events


def check(events, played_seconds):
    failures = []
    note_ons = [e for e in events if e[1] & 0xF0 == 0x90 and e[3] > 0]
    sounding = {}

    for frame, status, note, velocity in events:
        kind = status & 0xF0
        if status & 0x0F != 0:
            failures.append("event on channel %d at %d" % ((status & 0x0F) + 1, frame))
        if kind == 0x90 and velocity > 0:
            if not LOWER_LIMIT <= note < UPPER_LIMIT:
                failures.append("note %d outside %d..%d" % (note, LOWER_LIMIT, UPPER_LIMIT - 1))
            if note % 12 not in ALLOWED:
                failures.append("note %d in a pitch class that is off" % note)
            sounding[note] = frame
        elif kind == 0x80 or kind == 0x90:
            sounding.pop(note, None)
        else:
            failures.append("unexpected status %02x" % status)

    if sounding:
        failures.append("%d notes still sound after the transport stopped: %s" % (len(sounding), sorted(sounding)))

    expected = NOTES_PER_SECOND * played_seconds
    if not 0.6 * expected <= len(note_ons) <= 1.4 * expected:
        failures.append("%d note-ons in %.1f s, expected about %.0f" % (len(note_ons), played_seconds, expected))

    # Generation must go on between transport changes, when the host sends no
    # position: notes keep arriving right up to the end, not only at the start.
    if note_ons:
        first, last = note_ons[0][0], note_ons[-1][0]
        if (last - first) / SAMPLE_RATE < 0.75 * played_seconds:
            failures.append("notes stopped %.2f s into %.2f s of playing" % ((last - first) / SAMPLE_RATE, played_seconds))

    return failures, len(note_ons)


def check_values_sent(log):
    """jalv's controls show what the plug-in sends: it asks with a patch:Get
    when its window opens, and the plug-in must answer with a patch:Set for
    every parameter (-d prints both). The values of those the run leaves
    alone must be the plug-in's own."""
    asked = log.find("a patch:Get")
    if asked < 0:
        return ["jalv sent no patch:Get; this run no longer shows the plug-in answering one"]
    sent = {}
    for match in re.finditer(r"## Plugin => UI \(\d+ bytes\) ##\s*\[\]\s*a patch:Set ;\s*patch:property <[^>]*:([^:>]+)> ;"
                             r"\s*patch:value \"([^\"]+)\"", log[asked:]):
        sent[match.group(1).replace("_23", "#")] = float(match.group(2))
    print("e2e: after jalv's patch:Get the plug-in sent the values of %d of its %d parameters, the seed as %s"
          % (len([i for i in PARAMETER_IDS if i in sent]), len(PARAMETER_IDS), sent.get("noiseGenerationSeed")))
    failures = []
    missing = [i for i in PARAMETER_IDS if i not in sent]
    if missing:
        failures.append("after jalv's patch:Get the plug-in sent no value for %s" % ", ".join(missing))
    wrong = ["%s=%s" % (i, sent[i]) for i, value in UNSET_VALUES.items() if i in sent and sent[i] != value]
    if wrong:
        failures.append("the plug-in sent jalv %s, not its own %s" % (", ".join(wrong), UNSET_VALUES))
    return failures


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2

    # LV2 hosts find bundles in the folders of LV2_PATH, by URI.
    lv2_folder, uri = os.path.dirname(os.path.abspath(sys.argv[1])), sys.argv[2]

    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", sys.executable] + sys.argv)
    server = "sorvadine-e2e-%d" % os.getpid()
    env = dict(os.environ, JACK_DEFAULT_SERVER=server, JACK_NO_START_SERVER="1", LV2_PATH=lv2_folder)

    processes = Processes()
    work = tempfile.mkdtemp(prefix="sorvadine-e2e-")
    atexit.register(shutil.rmtree, work, True)
    dump_path = os.path.join(work, "dump.txt")

    def on_signal(number, _frame):
        processes.stop_all()
        sys.exit(128 + number)

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)

    # Whatever hangs, everything is stopped within a bounded time.
    signal.signal(signal.SIGALRM, on_signal)
    signal.alarm(90)

    try:
        processes.start("jackd", ["jackd", "-n", server, "-d", "dummy", "-r", str(SAMPLE_RATE), "-p", str(PERIOD)],
                        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: "system:playback_1" in jack_ports(env), 15, "the JACK server")

        controls = {"notesPerSecond": NOTES_PER_SECOND, "noteLength": NOTE_LENGTH,
                    "noteRangeLowerLimit": LOWER_LIMIT, "noteRangeUpperLimit": UPPER_LIMIT,
                    "velocityLowerBound": 30, "velocityUpperBound": 100}
        controls.update({pid: 1 for pid in ALLOWED.values()})

        # jalv's console front end queues property changes for a user
        # interface that it never has, so a -c for a patch:Parameter (all of
        # ours are) never reaches the plug-in. Its GTK front end, with the
        # generic controls, delivers them; it needs a display (ctest runs
        # under xvfb-run).
        # -d logs every transport position that jalv hands the plug-in.
        command = ["jalv.gtk3", "-g", "-d", "--jack-name=sorvadine", "-x"]
        for parameter_id, value in controls.items():
            command += ["-c", "%s=%s" % (control_symbol(parameter_id), value)]
        command.append(uri)

        # jalv quits at the end of its standard input: keep a pipe open.
        jalv = processes.start("jalv", command, env=env, stdin=subprocess.PIPE,
                               stdout=open(os.path.join(work, "jalv.txt"), "w"), stderr=subprocess.STDOUT)
        wait_for(lambda: "sorvadine:out" in jack_ports(env) or jalv.poll() is not None, 20, "jalv's ports")
        if jalv.poll() is not None:
            raise RuntimeError("jalv exited:\n" + open(os.path.join(work, "jalv.txt")).read())

        with open(os.path.join(work, "jalv.txt")) as log:
            unknown = [line for line in log if "unknown control" in line]
        if unknown:
            raise RuntimeError("jalv did not take every control:\n" + "".join(unknown))

        processes.start("jack_midi_dump", ["stdbuf", "-oL", "jack_midi_dump", "-a", "midi-monitor"], env=env,
                        stdout=open(dump_path, "w"), stderr=subprocess.DEVNULL)
        wait_for(lambda: "midi-monitor:input" in jack_ports(env), 15, "jack_midi_dump")
        subprocess.run(["jack_connect", "sorvadine:out", "midi-monitor:input"], env=env, check=True, timeout=10)

        transport(env, "play")
        started = time.monotonic()
        time.sleep(PLAY_SECONDS)
        transport(env, "stop")
        played = time.monotonic() - started

        # Let the stopped blocks, and with them the released note-offs, through.
        time.sleep(1.0)
    finally:
        processes.stop_all()

    with open(dump_path) as dump:
        events = parse_dump(dump.read())

    failures, notes = check(events, played)
    print("e2e: %d events, %d note-ons in %.2f s of playing (%.1f per second, set %.1f)"
          % (len(events), notes, played, notes / played, NOTES_PER_SECOND))

    # jalv tells the plug-in the position only when the transport changes
    # (or jumps, as after an overrun on a busy machine), so nearly every block
    # of the run came without one: the notes above were generated on the last
    # position the plug-in was given.
    with open(os.path.join(work, "jalv.txt")) as log:
        jalv_log = log.read()
    positions = jalv_log.count("## Position ##")
    blocks = played * SAMPLE_RATE / PERIOD
    print("e2e: jalv sent %d transport positions over about %.0f blocks" % (positions, blocks))
    if positions * 10 > blocks:
        failures.append("jalv sent a position on %d of %.0f blocks; this run no longer shows blocks without one"
                        % (positions, blocks))
    failures += check_values_sent(jalv_log)

    for failure in failures:
        print("FAIL:", failure)

    print("e2e: %d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
