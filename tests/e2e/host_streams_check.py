#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Reads the validation host's gtest XML report and fails unless every named
stream comparison against the render tool ran and passed.

    host_streams_check.py REPORT SUITE NAME...

A missing or empty report, and a comparison that was skipped, filtered out
or never reached, count as failures: a cross-built host that compared
nothing proves nothing.
"""

import os
import sys
import xml.etree.ElementTree as ElementTree


def main(argv):
    if len(argv) < 4:
        print("host_streams_check: usage: host_streams_check.py REPORT SUITE NAME...", file=sys.stderr)
        return 2
    report, suite, names = argv[1], argv[2], argv[3:]
    if not os.path.isfile(report) or os.path.getsize(report) == 0:
        print("host: the validation host wrote no test report")
        return 1
    try:
        tree = ElementTree.parse(report)
    except (OSError, ElementTree.ParseError) as error:
        print("host: the validation host's test report cannot be read: %s" % error)
        return 1

    cases = {}
    for case in tree.iter("testcase"):
        if case.get("classname") == suite:
            cases[case.get("name").split("/")[-1]] = case

    bad = []
    for name in names:
        case = cases.get(name)
        if case is None:
            bad.append(name + ": not run")
        elif case.find("failure") is not None:
            bad.append(name + ": failed")
        elif case.get("status") != "run" or case.get("result") != "completed":
            bad.append("%s: %s, %s" % (name, case.get("status"), case.get("result")))

    if bad:
        print("host: the stream comparisons against the render tool did not all run: " + "; ".join(bad))
        return 1
    print("host: all %d stream comparisons against the render tool ran" % len(names))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
