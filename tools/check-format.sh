#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Checks that every C++ source follows .clang-format; prints the files that
# do not and fails.
set -eu
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
    echo "check-format: clang-format is not installed (Debian package clang-format)" >&2
    exit 1
fi

unformatted=0

for file in $(git ls-files '*.cpp' '*.h'); do
    if ! clang-format --style=file "$file" | cmp -s "$file" -; then
        echo "check-format: $file differs from .clang-format's layout" >&2
        unformatted=$((unformatted + 1))
    fi
done

if [ "$unformatted" -ne 0 ]; then
    echo "check-format: $unformatted files to format with clang-format -i" >&2
    exit 1
fi
