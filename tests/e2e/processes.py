# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The processes an end-to-end run starts, each stopped again by its process
id within a bounded time, whatever happens to the run."""

import os
import signal
import subprocess


class Processes:
    """The processes this test started, stopped in reverse order."""

    def __init__(self):
        self.started = []

    def start(self, name, args, **kwargs):
        process = subprocess.Popen(args, **kwargs)
        self.started.append((name, process))
        return process

    def start_xvfb(self, screen, stderr):
        """Starts a virtual display of its own, with no window manager and
        its number chosen by the server; returns ":N", or None if the server
        ended before it named one."""
        read_end, write_end = os.pipe()
        self.start("Xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                            "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,), stderr=stderr)
        os.close(write_end)
        # The server writes the number and then a newline: the pipe stays open
        # until that has come, or the second write would kill it.
        number = b""
        while not number.endswith(b"\n"):
            more = os.read(read_end, 64)
            if not more:
                os.close(read_end)
                return None
            number += more
        os.close(read_end)
        return ":" + number.decode().strip()

    def stop(self, process):
        for entry in [e for e in self.started if e[1] is process]:
            self._stop(*entry)
            self.started.remove(entry)

    def stop_all(self):
        for name, process in reversed(self.started):
            self._stop(name, process)
        self.started.clear()

    @staticmethod
    def _stop(name, process):
        if process.poll() is None:
            process.send_signal(signal.SIGINT if name == "jack_midi_dump" else signal.SIGTERM)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout=5)
