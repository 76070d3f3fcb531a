#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Standalone's command line without a display: it answers --version and
# --help, refuses other arguments, and started plainly says in one line that
# it needs a display; never a crash. Each case runs with DISPLAY unset and
# with DISPLAY naming a display that does not exist.
#   check-standalone-cli.sh <Standalone program> <version>
set -u

app=$1
version=$2
# No X server listens there (xvfb-run -a counts up from 99).
bogus=":59999"

failures=0
fail()
{
    echo "FAIL: check-standalone-cli.sh: $*"
    failures=$((failures + 1))
}

# run WHERE ARG...: runs the program; sets status and out (stdout and
# stderr together).
run()
{
    where=$1
    shift
    if [ "$where" = unset ]; then
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$app" "$@" 2>&1)
    else
        out=$(env -u WAYLAND_DISPLAY DISPLAY="$bogus" timeout 20 "$app" "$@" 2>&1)
    fi
    status=$?
}

# case WHERE STATUS EXPECTED ARG...: EXPECTED is the whole output, or a
# grep pattern after "~" that some line must match.
case_()
{
    where=$1
    want=$2
    expected=$3
    shift 3
    run "$where" "$@"
    what="sorvadine $* (DISPLAY $where)"
    [ "$#" -gt 0 ] || what="sorvadine (DISPLAY $where)"
    if [ "$status" -ge 124 ]; then
        fail "$what ended with status $status (a crash or a hang): $out"
        return
    fi
    [ "$status" = "$want" ] || fail "$what exited with $status, not $want: $out"
    case "$expected" in
        "~"*) printf '%s\n' "$out" | grep -q -- "${expected#"~"}" || fail "$what printed '$out', which lacks '${expected#"~"}'" ;;
        *) [ "$out" = "$expected" ] || fail "$what printed '$out', not '$expected'" ;;
    esac
}

advice="start it from a desktop session, or under xvfb-run"
for where in unset bogus; do
    if [ "$where" = unset ]; then
        nodisplay="sorvadine: needs a graphical display (DISPLAY is not set); $advice"
    else
        nodisplay="sorvadine: needs a graphical display (the display $bogus named by DISPLAY cannot be opened); $advice"
    fi
    #     where   status  output                                arguments
    case_ "$where" 1       "$nodisplay"
    case_ "$where" 0       "~^  --version"                       --help
    case_ "$where" 0       "~^Usage: sorvadine \[--version | --help\]$" -h
    case_ "$where" 0       "sorvadine $version"                  --version
    case_ "$where" 0       "sorvadine $version"                  --version --help
    case_ "$where" 2       "sorvadine: unknown option '--bogus' (see sorvadine --help)" --bogus
    case_ "$where" 2       "sorvadine: unknown option '-x' (see sorvadine --help)" -x --version
    case_ "$where" 2       "sorvadine: unexpected argument '/etc/hostname' (see sorvadine --help)" /etc/hostname
    case_ "$where" 2       "sorvadine: unexpected argument '' (see sorvadine --help)" ""
done

# --help names every option it has.
run unset --help
for option in --version --help -h; do
    printf '%s\n' "$out" | grep -q -- "$option" || fail "sorvadine --help does not name $option"
done

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "standalone command line: all cases passed"
