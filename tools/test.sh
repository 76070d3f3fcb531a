#!/bin/sh
# Installs what is needed, builds everything and runs the whole test suite.
set -eu
cd "$(dirname "$0")/.."

./tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"

# The VST3 SDK's validator, which ctest runs on the VST3: built once (its
# time printed) and kept in build-vst3sdk/.
./tools/vst3-validator.sh

# Anything that opens a window runs on a virtual display.
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 900)

# Sanitizer and fuzzing stages.
./tools/test-hardening.sh

# The Windows release, cross-built, packaged and tested under Wine.
./tools/test-windows.sh
