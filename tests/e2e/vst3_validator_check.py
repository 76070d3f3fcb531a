#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Runs the VST3 SDK's validator in extensive mode on a VST3 bundle and fails
with the names of the validator's failing tests.

The validator prints "[NAME]" or "[NAME: description]" before each test and
"[Succeeded]" or "[XXXXXXX Failed]" after it (and "Test [NAME] Failed" when
its error stream is apart), and "Result: N tests passed, M tests failed" once per plug-in
class. A run counts as passed only if it reached a result line, every test
passed (or is accepted by name below) and the validator exited with 0.

Usage: vst3_validator_check.py [--log FILE] [--timeout SECONDS] -- COMMAND...
COMMAND is the validator with its arguments (for example
"validator -e Sorvadine.vst3", or the Windows one under Wine). Exit 0 when
passed, 1 when a test failed, 2 when the validator did not get to its tests
(the caller may try again: Wine does not always start a program).
"""

import argparse
import re
import subprocess
import sys

# Tests that fail for reasons outside this plug-in's code, each with why.
# None at present: every test of the validator passes.
ACCEPTED = {}

RESULT = re.compile(r"^Result: (\d+) tests passed, (\d+) tests failed\s*$", re.MULTILINE)
FAILED = re.compile(r"^Test \[(.+?)\] Failed\s*$", re.MULTILINE)
HEADER = re.compile(r"^\[([^\]:]+)(?::[^\]]*)?\]$")


def failed_tests(output, results):
    """The names of the failed tests: the header before each "[XXXXXXX
    Failed]", and the error lines when the validator writes them apart. A
    failure that the result lines count but nothing names still counts."""
    names = []
    current = None
    for line in output.splitlines():
        line = line.rstrip()
        if line == "[XXXXXXX Failed]":
            if current and current not in names:
                names.append(current)
            current = None
        elif line == "[Succeeded]":
            current = None
        else:
            header = HEADER.match(line)
            if header:
                current = header.group(1)
    names += [name for name in FAILED.findall(output) if name not in names]
    unnamed = sum(f for _, f in results) - len(names)
    return names + ["(a test the validator did not name)"] * max(unnamed, 0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log")
    parser.add_argument("--timeout", type=int, default=900)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    try:
        result = subprocess.run(args.command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True, errors="replace", timeout=args.timeout)
        output, status = result.stdout, result.returncode
    except FileNotFoundError:
        print("FAIL: no validator at %s (tools/vst3-validator.sh builds it)" % args.command[0])
        return 1
    except subprocess.TimeoutExpired as timeout:
        output = timeout.stdout.decode(errors="replace") if isinstance(timeout.stdout, bytes) else (timeout.stdout or "")
        status = None

    if args.log:
        with open(args.log, "w") as log:
            log.write(output)

    results = [(int(p), int(f)) for p, f in RESULT.findall(output)]
    where = " (full output: %s)" % args.log if args.log else ""

    if status is None:
        print(output[-4000:])
        print("FAIL: the validator did not finish within %d s%s" % (args.timeout, where))
        return 1

    if not results:
        print(output[-4000:])
        print("FAIL: the validator ran no tests (exit %d)%s" % (status, where))
        return 2

    passed = sum(p for p, _ in results)
    failed = failed_tests(output, results)
    unaccepted = [name for name in failed if name not in ACCEPTED]
    for name in failed:
        note = " (accepted: %s)" % ACCEPTED[name] if name in ACCEPTED else ""
        print("validator: test [%s] failed%s" % (name, note))

    print("validator: %d tests passed, %d tests failed%s" % (passed, len(failed), where))

    if unaccepted:
        for line in output.splitlines():
            if line.startswith("ERROR:") or line.startswith("Test ["):
                print(line)
        print("FAIL: the validator's failing tests: %s" % ", ".join(unaccepted))
        return 1

    if status != 0 and not failed:
        print(output[-4000:])
        print("FAIL: the validator exited with %d although no test failed%s" % (status, where))
        return 1

    return 0


if __name__ == "__main__":
    sys.exit(main())
