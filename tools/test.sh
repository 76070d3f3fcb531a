#!/bin/sh
# Installs what is needed, builds everything and runs the whole test suite.
set -eu
cd "$(dirname "$0")/.."

./tools/install-deps.sh --tests

# The Debian 13 root is made and filled while the host builds: the parts that
# wait on the network run in the background from here on, and the stage at
# the end waits for them. debootstrap, chroot and mount need root; sudo still
# holds the password given for the install above, and passes a TERM on.
AS_ROOT=""
if [ "$(id -u)" != 0 ]; then AS_ROOT="sudo"; fi
mkdir -p build-debian13
$AS_ROOT ./tools/test-debian13.sh --prepare >build-debian13/prepare.log 2>&1 &
PREPARE_PID=$!
# Stopped, the preparation unmounts what it mounted in the root before it
# ends, so it is waited for rather than killed outright.
stop_prepare()
{
    if kill -0 "$PREPARE_PID" 2>/dev/null; then
        kill "$PREPARE_PID" 2>/dev/null || true
        wait "$PREPARE_PID" 2>/dev/null || true
    fi
}
trap stop_prepare EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSORVADINE_BUILD_TESTS=ON -DSORVADINE_BUILD_BENCH=ON
cmake --build build -j"$(nproc)"

# Anything that opens a window runs on a virtual display.
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 900)

# Sanitizer and fuzzing stages.
./tools/test-hardening.sh

# The Windows release, cross-built, packaged and tested under Wine.
./tools/test-windows.sh

# Debian 13: the README's main command, the unit tests, the streams, the
# package made here and Ardour 8, in a Debian 13 root.
if ! wait "$PREPARE_PID"; then
    cat build-debian13/prepare.log >&2
    echo "test.sh: preparing the Debian 13 root failed (see build-debian13/prepare.log)" >&2
    exit 1
fi
cat build-debian13/prepare.log
$AS_ROOT ./tools/test-debian13.sh --prepared
