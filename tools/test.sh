#!/bin/sh
# Installs what is needed, builds everything and runs the whole test suite.
set -eu
cd "$(dirname "$0")/.."

./tools/install-deps.sh --tests

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSORVADINE_BUILD_TESTS=ON -DSORVADINE_BUILD_BENCH=ON
cmake --build build -j"$(nproc)"

# Anything that opens a window runs on a virtual display.
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 900)

# Sanitizer and fuzzing stages.
./tools/test-hardening.sh

# The Windows release, cross-built, packaged and tested under Wine.
./tools/test-windows.sh
