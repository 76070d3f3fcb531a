#!/bin/sh
# Installs what is needed, builds everything and runs the whole test suite.
#
# Every stage runs even when an earlier one failed, so that a red run shows
# all that is broken; a summary with each stage's outcome and time comes at
# the end, and the script fails if any stage failed.
set -u
cd "$(dirname "$0")/.." || exit 1

if ! ./tools/install-deps.sh; then
    echo "test: installing the build tools failed (tools/install-deps.sh): nothing was built" >&2
    exit 1
fi

newline='
'
summary=""
failures=0

# stage NAME COMMAND...: runs one stage and notes its outcome and time.
stage()
{
    name=$1
    shift
    echo "== test: $name"
    start=$(date +%s)

    if "$@"; then
        outcome="passed"
    else
        outcome="FAILED"
        failures=$((failures + 1))
    fi

    line=$(printf '%-22s %s in %d s' "$name" "$outcome" "$(($(date +%s) - start))")
    summary="$summary$line$newline"
    echo "== test: $line"
}

main_built=no

main_build()
{
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j"$(nproc)" && main_built=yes
}

# Anything that opens a window runs on a virtual display.
main_tests()
{
    # Programs left over from an earlier build must not stand in for a failed one.
    if [ "$main_built" != yes ]; then
        echo "test: main tests not run: the main build failed" >&2
        return 1
    fi

    (cd build && xvfb-run -a -s "-screen 0 1280x1024x24" \
                 ctest --output-on-failure --no-tests=error --timeout 900)
}

# The stages, in order. A new stage is one more line here (and a function
# or script that returns non-zero when it fails).
stage "main build" main_build
stage "main tests" main_tests
stage "hardening" ./tools/test-hardening.sh
stage "Windows" ./tools/test-windows.sh

echo
echo "test: summary"
printf '%s' "$summary"

if [ "$failures" -ne 0 ]; then
    echo "test: $failures stage(s) FAILED (see each stage's output above)" >&2
    exit 1
fi

echo "test: all stages passed"
