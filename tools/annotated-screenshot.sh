#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The manual's annotated picture of the window, docs/sorvadine-annotated.png:
# a screenshot of the Standalone's window (tools/screenshot.sh) with numbered
# callouts beside the widgets, placed where the editor lays them out
# (tests/editor/AnnotatedWindow.cpp).
#
#   tools/annotated-screenshot.sh [BUILD_DIR]
#       makes the picture anew from BUILD_DIR (default build/), building the
#       two programs it needs there, and writes it to docs/
#   tools/annotated-screenshot.sh --check STANDALONE ANNOTATOR COMMITTED WORK_DIR
#       makes the picture in WORK_DIR and fails if it differs from COMMITTED
#       (the test editor.AnnotatedPicture)
set -eu

root="$(cd "$(dirname "$0")/.." && pwd)"

usage="usage: tools/annotated-screenshot.sh [BUILD_DIR] | --check STANDALONE ANNOTATOR COMMITTED WORK_DIR"

# make STANDALONE ANNOTATOR OUT WORK_DIR
make_picture()
{
    mkdir -p "$4"
    "$root/tools/screenshot.sh" "$1" "$4/window.png" >/dev/null
    "$2" "$4/window.png" "$3"
}

case "${1:-}" in
    --check)
        [ "$#" = 5 ] || { echo "$usage" >&2; exit 2; }
        work="$5"
        make_picture "$2" "$3" "$work/sorvadine-annotated.png" "$work"
        if ! cmp -s "$work/sorvadine-annotated.png" "$4"; then
            echo "FAIL: $4 differs from the picture made from the window ($work/sorvadine-annotated.png); if the change is meant, update it with tools/annotated-screenshot.sh and commit it"
            exit 1
        fi
        echo "annotated picture: as committed ($4)"
        ;;
    -*)
        echo "annotated-screenshot: unknown option '$1' ($usage)" >&2
        exit 2
        ;;
    *)
        [ "$#" -le 1 ] || { echo "$usage" >&2; exit 2; }
        build="${1:-$root/build}"
        [ -f "$build/CMakeCache.txt" ] || { echo "annotated-screenshot: $build is no configured build tree (configure it with the tests on)" >&2; exit 1; }
        nice cmake --build "$build" -j"$(nproc)" --target Sorvadine_Standalone sorvadine-annotate-window
        app=$(find "$build/Sorvadine_artefacts" -path '*/Standalone/Sorvadine' -type f | head -n 1)
        annotator=$(find "$build/tests/editor" -name sorvadine-annotate-window -type f | head -n 1)
        if [ -z "$app" ] || [ -z "$annotator" ]; then
            echo "annotated-screenshot: the Standalone or sorvadine-annotate-window is missing from $build" >&2
            exit 1
        fi
        work="$(mktemp -d)"
        trap 'rm -rf "$work"' EXIT
        make_picture "$app" "$annotator" "$root/docs/sorvadine-annotated.png" "$work"
        echo "$root/docs/sorvadine-annotated.png"
        ;;
esac
