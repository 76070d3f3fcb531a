#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# check-hardening.sh, which the package check runs on every ELF file of the
# package, refuses a program built without one of the hardening flags: a
# small C program, built with all of them (which must pass) and without each
# in turn (which must fail, naming what is missing).
#   check-hardening-planted.sh <source folder> [C compiler]
set -eu

check=$1/tests/packaging/check-hardening.sh
cc=${2:-cc}
arch=$(dpkg --print-architecture)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A buffer filled by strcpy (fortified and stack-protected), a frame larger
# than a page (stack-clash probes), and sixty functions called through
# pointers (each marked by -fcf-protection).
{
    echo '#include <stdio.h>'
    echo '#include <string.h>'
    i=0
    while [ $i -lt 60 ]; do
        echo "__attribute__ ((noinline)) int f$i (int x) { return x * $i + 1; }"
        i=$((i + 1))
    done
    printf 'int (*const table[]) (int) = {'
    i=0
    while [ $i -lt 60 ]; do printf ' f%d,' $i; i=$((i + 1)); done
    echo ' };'
    echo 'int main (int argc, char** argv)'
    echo '{'
    echo '    char name[16];'
    echo '    strcpy (name, argv[0]);'
    echo '    char page[9000];'
    echo '    snprintf (page, sizeof page, "%s", argv[argc - 1]);'
    echo '    int sum = 0;'
    echo '    for (int i = 0; i < 60; ++i) sum += table[i] (argc);'
    printf '    printf ("%%s %%s %%d\\n", name, page, sum);\n'
    echo '    return 0;'
    echo '}'
} >"$scratch/program.c"

all="-O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fPIE -pie -Wl,-z,relro -Wl,-z,now"
[ "$arch" != amd64 ] || all="$all -fcf-protection"

failures=0
# case NAME EXPECTED FLAGS: builds the program with FLAGS after all the
# hardening flags, and runs the check on it.
case_()
{
    # shellcheck disable=SC2086 # flags, one word each
    "$cc" $all $3 "$scratch/program.c" -o "$scratch/$1" 2>"$scratch/cc.log" \
        || { echo "FAIL $1: $cc could not build the program: $(grep -m 1 'error' "$scratch/cc.log")"; failures=$((failures + 1)); return; }
    status=0
    sh "$check" "$arch" "$scratch/$1" >"$scratch/out.txt" 2>&1 || status=$?
    line=$(grep '^FAIL: ' "$scratch/out.txt" | head -n 1 | sed "s|$scratch/||")
    if [ "$2" = pass ] && [ "$status" = 0 ]; then
        echo "ok   $1: passes"
    elif [ "$2" = fail ] && [ "$status" = 1 ] && [ -n "$line" ]; then
        echo "ok   $1: $line"
    else
        echo "FAIL check-hardening.sh on $1: exit status $status, expected to $2"
        cat "$scratch/out.txt"
        failures=$((failures + 1))
    fi
}

case_ all-flags pass ""
case_ lazy-binding fail "-Wl,-z,lazy"
case_ no-relro fail "-Wl,-z,norelro"
case_ no-pie fail "-fno-PIE -no-pie"
case_ no-stack-protector fail "-fno-stack-protector"
case_ no-fortify fail "-U_FORTIFY_SOURCE"
[ "$arch" != amd64 ] || case_ no-cf-protection fail "-fcf-protection=none"

[ "$failures" = 0 ] || { echo "check-hardening-planted: $failures case(s) not as expected"; exit 1; }
echo "check-hardening-planted: every program without a hardening flag is refused"
