# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Timing and outcomes for the cross-build scripts and their test stages.
# Sourced.
#
#   step_start NAME / step_end   times one build step; TIMES collects
#                                "NAME: Ns" lines for the closing summary
#   check NAME COMMAND...        runs one check, printing its outcome and
#                                time after CHECK_LABEL; a failure is
#                                added to FAILURES, and the run goes on

TIMES=""
step_start() { STEP_NAME=$1; STEP_T0=$(date +%s); echo "== $1"; }
step_end() {
    t=$(( $(date +%s) - STEP_T0 ))
    TIMES="$TIMES$STEP_NAME: ${t}s
"
}

FAILURES=""
check() {
    name=$1; shift
    echo "== $CHECK_LABEL: $name"
    start=$(date +%s)
    if "$@"; then
        echo "== $CHECK_LABEL: $name passed in $(( $(date +%s) - start )) s"
    else
        echo "== $CHECK_LABEL: $name FAILED"
        FAILURES="$FAILURES $name;"
    fi
}
