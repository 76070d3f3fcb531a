#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Programs and shared objects built as cmake/Hardening.cmake builds them:
# hardening-check (devscripts) passes each, and on x86-64 the code carries
# the marks of -fcf-protection.
#   check-hardening.sh <Debian architecture> <ELF file>...
#
# "Stack clash protection: unknown" means no function has a frame large
# enough to need the probes (or, on other architectures, that
# hardening-check reads only x86 code); it does not fail. "Fortify Source
# functions" fails on "no, only unprotected functions found!": a binary
# built with _FORTIFY_SOURCE calls the checked variant of at least one
# function, or (unknown) none of the functions that have one.
#
# Control-flow protection (CET) cannot show as hardening-check looks for it
# on Debian 12: the linker writes the IBT/SHSTK note only when every object
# has it, and glibc's start files (crti.o, Scrt1.o) do not. What
# -fcf-protection puts into the code is checked instead: functions start
# with endbr64 (some twenty thousand in the plug-ins), where a build without
# the flag has only the start files' two.
set -u

[ $# -ge 2 ] || { echo "usage: check-hardening.sh ARCHITECTURE ELF..." >&2; exit 2; }
arch=$1
shift
command -v hardening-check >/dev/null 2>&1 || { echo "FAIL: hardening-check is missing (devscripts: tools/install-deps.sh --tests)" >&2; exit 1; }

failures=0
for file in "$@"; do
    status=0
    report=$(hardening-check --nocfprotection "$file" 2>&1) || status=$?
    echo "$report"
    problems=$(echo "$report" | grep -E ': no' | grep -v -e '(ignored)' -e 'Control flow integrity' | sed 's/^ *//' | paste -sd ';' | sed 's/;/; /g')
    fortify=$(echo "$report" | sed -n 's/^ *Fortify Source functions: //p')
    case "$fortify" in
        yes*|"unknown, no protectable libc functions used") ;;
        *) [ -n "$problems" ] || problems="Fortify Source functions: ${fortify:-not reported}" ;;
    esac
    [ "$status" = 0 ] || [ -n "$problems" ] || problems="hardening-check exit status $status"

    if [ -z "$problems" ] && [ "$arch" = amd64 ]; then
        # Marked function entries against returns: one mark in ten returns
        # at the least.
        marks=$(objdump -d --no-show-raw-insn "$file" | awk '$2 == "endbr64" { e++ } $2 == "ret" { r++ } END { print e + 0, r + 0 }')
        echo " Control flow protection: ${marks% *} endbr64 marks, ${marks#* } returns"
        [ $((${marks% *} * 10)) -ge "${marks#* }" ] \
            || problems="only ${marks% *} endbr64 marks for ${marks#* } returns (built without -fcf-protection?)"
    fi

    if [ -n "$problems" ]; then
        echo "FAIL: hardening-check $file: $problems" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" = 0 ] || exit 1
