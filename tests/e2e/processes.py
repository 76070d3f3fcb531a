# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""The processes an end-to-end run starts, each stopped again by its process
id within a bounded time, whatever happens to the run."""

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
