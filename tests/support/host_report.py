#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Says how the validation host's tests went, from its gtest XML report,
which gtest writes once the last test has finished.

    host_report.py REPORT

Prints "N tests, M failed" and exits 0 when at least one test ran and none
failed, 2 when some failed; prints nothing and exits 1 when there is no
readable report (the host stopped before its last test had finished).
"""

import sys
import xml.etree.ElementTree as ElementTree


def main(argv):
    try:
        suites = ElementTree.parse(argv[1]).getroot()
        tests, failures, errors = (int(suites.get(key, "0")) for key in ("tests", "failures", "errors"))
    except (OSError, ValueError, ElementTree.ParseError):
        return 1
    print("%d tests, %d failed" % (tests, failures + errors))
    return 0 if tests > 0 and failures + errors == 0 else 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
