#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The Debian package that packaging.debianPackage built passes Debian's
# lintian without an error, a warning or a hardening tag, every program and
# shared object in it passes hardening-check, it carries the project's
# version, and SHA256SUMS beside it has its line.
#   check-lintian.sh <folder with the package> <version>
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
version=$2

fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

set -- "$out"/sorvadine_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one sorvadine_*.deb in $out (run packaging.debianPackage first)"
deb=$1

got=$(dpkg-deb --field "$deb" Version)
[ "$got" = "$version" ] || fail "$(basename "$deb") has the version '$got', not '$version'"

# sha256sum --check alone passes a SHA256SUMS that does not name the package.
sums=$(sh "$ROOT/tools/check-sums.sh" "$out" "$deb" 2>&1) || fail "$sums"

# Informational tags are shown, and fail the check only when they are
# hardening tags (the flags of cmake/Hardening.cmake missing in a binary).
log="$out/lintian.txt"
status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$log" 2>&1 || status=$?
cat "$log"

case "$status" in
    0) ;;
    1)
        tags=$(grep -E '^[EW]: ' "$log" | sed -E 's/^([EW]): [^:]+: /\1 /' | sort -u | paste -sd ';' | sed 's/;/; /g')
        fail "lintian on $(basename "$deb"): $tags"
        ;;
    *) fail "lintian could not check $(basename "$deb") (exit status $status)" ;;
esac
hardening=$(grep -E '^[EWIP]: [^:]+: hardening-' "$log" | sed -E 's/^[EWIP]: [^:]+: //' | sort -u | paste -sd ';' | sed 's/;/; /g')
[ -z "$hardening" ] || fail "lintian on $(basename "$deb"): $hardening"
echo "lintian: no errors, no warnings, no hardening tags on $(basename "$deb")"

# hardening-check on every ELF file of the package. "Stack clash
# protection: unknown" means no function has a frame large enough to need
# the probes (or, on other architectures, that hardening-check reads only x86
# code); it does not fail. "Fortify Source functions" fails on "no": a binary
# built with _FORTIFY_SOURCE calls the checked variant of at least one
# function, or (unknown) none of the functions that have one.
#
# Control-flow protection (CET, x86 only) cannot show as hardening-check
# looks for it on Debian 12: the linker writes the IBT/SHSTK note only when
# every object has it, and glibc's start files (crti.o, Scrt1.o) do not. What
# -fcf-protection puts into the code is checked instead: functions start
# with endbr64 (some twenty thousand here), where a build without the flag
# has only the start files' two.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
arch=$(dpkg-deb --field "$deb" Architecture)
elves=0
find "$root" -type f | sort >"$scratch/files"
while read -r file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = 177ELF ] || continue
    name=/${file#"$root"/}
    status=0
    report=$(hardening-check --nocfprotection "$file" 2>&1) || status=$?
    echo "$report" | sed "s|$root||"
    [ "$status" = 0 ] \
        || fail "hardening-check $name: $(echo "$report" | grep -E ': no' | grep -v -e '(ignored)' -e 'Control flow integrity' | sed 's/^ *//' | paste -sd ';' | sed 's/;/; /g')"
    fortify=$(echo "$report" | sed -n 's/^ *Fortify Source functions: //p')
    case "$fortify" in
        yes*|"unknown, no protectable libc functions used") ;;
        *) fail "hardening-check $name: Fortify Source functions: ${fortify:-not reported}" ;;
    esac
    if [ "$arch" = amd64 ]; then
        # Marked function entries against returns: one mark in ten returns
        # at the least.
        marks=$(objdump -d --no-show-raw-insn "$file" | awk '$2 == "endbr64" { e++ } $2 == "ret" { r++ } END { print e + 0, r + 0 }')
        echo " Control flow protection: ${marks% *} endbr64 marks, ${marks#* } returns"
        [ $((${marks% *} * 10)) -ge "${marks#* }" ] \
            || fail "hardening-check $name: only ${marks% *} endbr64 marks for ${marks#* } returns (built without -fcf-protection?)"
    fi
    elves=$((elves + 1))
done <"$scratch/files"
[ "$elves" -ge 4 ] || fail "hardening-check: only $elves ELF files in $(basename "$deb")"
echo "hardening-check: $elves ELF files hardened in $(basename "$deb")"
