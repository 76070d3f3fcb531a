#!/bin/sh
# Second line of tests, after the main suite: the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the concurrency tests
# under ThreadSanitizer, then a bounded libFuzzer run on saved-state
# restoring. Each stage has its own build folder, and each
# compiles only what it runs (no plug-in bundles).
set -eu
cd "$(dirname "$0")/.."

jobs=$(nproc)

# --- ASan + UBSan ---------------------------------------------------------
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release \
      -DSORVADINE_SANITIZE=ON -DSORVADINE_BUILD_BENCH=OFF >/dev/null

# The unit-test programs: the tests labelled "unit", run once per program.
# The validation host is not among them, as it loads the bundles, which this
# build does not make.
cmake --build build-asan -j"$jobs" --target sorvadine-unit-tests

programs=$(cd build-asan && ctest -N -L unit --show-only=json-v1 \
           | python3 -c 'import json, sys
print ("\n".join (sorted ({ t["command"][0] for t in json.load (sys.stdin)["tests"] if "command" in t })))')

if [ -z "$programs" ]; then
    echo "test-hardening: no unit-test programs found" >&2
    exit 1
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$(pwd)/tools/lsan.supp:print_suppressions=0"

passed=0
failed=0

for program in $programs; do
    echo "test-hardening: running $program"

    if xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --gtest_brief=1; then
        passed=$((passed + 1))
    else
        echo "test-hardening: $program FAILED under sanitizers" >&2
        failed=$((failed + 1))
    fi
done

# --- ThreadSanitizer -----------------------------------------------------
# The tests in which an audio thread processes while another thread sets
# parameters and restores states and the message thread opens and paints
# the editor.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release \
      -DSORVADINE_TSAN=ON -DSORVADINE_BUILD_BENCH=OFF >/dev/null
cmake --build build-tsan -j"$jobs" --target sorvadine-editor-tests

echo "test-hardening: running the concurrency tests under ThreadSanitizer"

if TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$(pwd)/tools/tsan.supp" \
   xvfb-run -a -s "-screen 0 1280x1024x24" \
   build-tsan/tests/editor/sorvadine-editor-tests --gtest_brief=1 --gtest_filter='Concurrency.*'; then
    passed=$((passed + 1))
else
    echo "test-hardening: concurrency tests FAILED under ThreadSanitizer" >&2
    failed=$((failed + 1))
fi

# --- libFuzzer ------------------------------------------------------------
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=Release \
      -DSORVADINE_FUZZ=ON -DSORVADINE_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target sorvadine-fuzz-state

if (cd build-fuzz && ctest --output-on-failure -R '^fuzz[.]stateRestore$'); then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
fi

echo "hardening: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
