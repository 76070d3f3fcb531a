#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Cross-builds the Windows (x86_64) release on Debian 12 and packages it.
#
#   tools/windows.sh            install tools, build dependencies, build, package
#   tools/windows.sh --no-apt   skip the apt-get install step
#   tools/windows.sh --no-tests leave out the validation host (tests/windows/)
#   tools/windows.sh --apt-only only install the tools and libraries
#
# Everything goes into build-windows/: the MinGW libpng and libjpeg (built
# once from Debian's own source packages and kept), the CMake build, a
# private Wine prefix and packages/ with the zip and the installer.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT="$ROOT/build-windows"
DEPS="$OUT/deps"
PREFIX="$DEPS/prefix"
BUILD="$OUT/build"
PACKAGES="$OUT/packages"
TRIPLE=x86_64-w64-mingw32
JOBS=${JOBS:-2}

INSTALL=1
APT_ONLY=0
TESTS=ON
for arg in "$@"; do
    case "$arg" in
        --no-apt) INSTALL=0 ;;
        --apt-only) APT_ONLY=1 ;;
        --no-tests) TESTS=OFF ;;
        *) echo "windows.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

die() { echo "windows.sh: $*" >&2; exit 1; }

# Each step's time goes to the log and, at the end, to the summary.
. "$ROOT/tools/lib/steps.sh"

# A run that stops half-way must not leave an older run's packages behind
# to be mistaken for its own.
[ "$APT_ONLY" = 1 ] || rm -rf "$PACKAGES"

# Tools ----------------------------------------------------------------------

if [ "$INSTALL" = 1 ]; then
    step_start "apt-get install"
    . "$ROOT/tools/lib/apt.sh"
    apt_install \
        build-essential cmake pkg-config ccache juce-modules-source \
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
        binutils-mingw-w64-x86-64 libz-mingw-w64-dev \
        googletest wine wine64 nsis zip dpkg-dev file \
        || die "apt-get install failed"
    step_end
fi
[ "$APT_ONLY" = 0 ] || exit 0

for tool in $TRIPLE-g++-posix $TRIPLE-gcc-posix $TRIPLE-windres wine cmake zip apt-get dpkg-source; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool is missing (run without --no-apt)"
done
[ -f "/usr/$TRIPLE/lib/libz.a" ] || die "the MinGW zlib is missing (libz-mingw-w64-dev)"

LAUNCHER=""
if command -v ccache >/dev/null 2>&1; then
    LAUNCHER="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
fi

# Dependencies ---------------------------------------------------------------
#
# Debian's JUCE uses the system libpng and libjpeg instead of its own copies,
# and Debian has no MinGW build of either, so both are built static from the
# source packages that this machine's apt would install. The deb-src
# entries are derived from the machine's own deb entries into a private apt
# configuration, so neither the system's sources nor its package lists change.

. "$ROOT/tools/lib/apt-source.sh"

cmake_dep() {
    name=$1; src=$2; shift 2
    cmake -S "$src" -B "$DEPS/build-$name" -G "Unix Makefiles" \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/MinGW-w64.cmake" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        $LAUNCHER "$@" >"$DEPS/build-$name.log" 2>&1 \
        && cmake --build "$DEPS/build-$name" -j "$JOBS" >>"$DEPS/build-$name.log" 2>&1 \
        && cmake --install "$DEPS/build-$name" >>"$DEPS/build-$name.log" 2>&1 \
        || die "building the MinGW $name failed (see $DEPS/build-$name.log)"
}

build_deps() {
    rm -rf "$DEPS"
    mkdir -p "$DEPS"
    apt_source_setup "$DEPS/apt"

    # libjpeg: Debian 12's libjpeg is libjpeg-turbo. Its SIMD code needs
    # nasm and is not needed for the editor's few images.
    apt_source_fetch libjpeg-turbo "$DEPS/src-jpeg"
    JPEGSRC=$SRCDIR
    # jconfig.h leaves out its "typedef unsigned char boolean" once windows.h
    # is in (rpcndr.h has the same one, at global scope). JUCE includes
    # jpeglib.h inside a namespace of its own after windows.h, and needs the
    # type there, so the typedef is made unconditional: the same type, so the
    # library and its users still agree on every struct.
    jconfigIn="$JPEGSRC/win/jconfig.h.in"
    [ -f "$jconfigIn" ] || die "$jconfigIn is missing: not the libjpeg-turbo layout this script knows"
    sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' "$jconfigIn"
    if grep -q __RPCNDR_H__ "$jconfigIn"; then
        die "could not make the boolean typedef in $jconfigIn unconditional"
    fi
    cmake_dep jpeg "$JPEGSRC" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
        -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF
    # JUCE defines JPEG_INTERNALS, so jpeglib.h pulls in jpegint.h too.
    cp "$JPEGSRC/jpegint.h" "$PREFIX/include/" || die "jpegint.h is missing from $JPEGSRC"

    apt_source_fetch libpng1.6 "$DEPS/src-png"
    PNGSRC=$SRCDIR
    cmake_dep png "$PNGSRC" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON \
        -DZLIB_INCLUDE_DIR="/usr/$TRIPLE/include" -DZLIB_LIBRARY="/usr/$TRIPLE/lib/libz.a"

    for f in include/jpeglib.h include/jpegint.h include/png.h lib/libjpeg.a; do
        [ -f "$PREFIX/$f" ] || die "the dependency build left no $PREFIX/$f"
    done
    ls "$PREFIX"/lib/libpng*.a >/dev/null 2>&1 || die "the dependency build left no libpng*.a"
    date >"$DEPS/done"
}

if [ -f "$DEPS/done" ]; then
    echo "== MinGW libpng and libjpeg: already built in $DEPS"
else
    step_start "dependencies (libjpeg, libpng)"
    build_deps
    step_end
fi

# Cross-build ----------------------------------------------------------------

# One time stamp for everything the release carries (cmake/Reproducible.cmake
# takes it the same way): the compiler's __DATE__ and __TIME__, the file
# times in the zip and in the installer.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || true)
    [ -n "$SOURCE_DATE_EPOCH" ] || SOURCE_DATE_EPOCH=$(stat -c %Y "$ROOT/CHANGELOG.md")
fi
export SOURCE_DATE_EPOCH

# The build runs its Windows helpers under Wine with the toolchain file's
# settings (cmake/toolchains/MinGW-w64.cmake).
step_start "cross-build"
cmake -S "$ROOT" -B "$BUILD" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/MinGW-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DSORVADINE_WINDOWS_DEPS="$PREFIX" \
    -DSORVADINE_BUILD_TESTS="$TESTS" -DSORVADINE_BUILD_BENCH=OFF \
    $LAUNCHER >"$OUT/configure.log" 2>&1 \
    || die "configuring the Windows build failed (see $OUT/configure.log)"
cmake --build "$BUILD" -j "$JOBS" >"$OUT/build.log" 2>&1 \
    || die "the Windows build failed (see $OUT/build.log)"
step_end

# Packaging ------------------------------------------------------------------

step_start "packaging"
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
[ -n "$VERSION" ] || die "no project version in $BUILD/CMakeCache.txt"
ARTEFACTS="$BUILD/Sorvadine_artefacts/Release"
VST3="$ARTEFACTS/VST3/Sorvadine.vst3"
LV2="$ARTEFACTS/LV2/Sorvadine.lv2"
for f in "$VST3/Contents/x86_64-win/Sorvadine.vst3" "$ARTEFACTS/Standalone/Sorvadine.exe" \
         "$LV2/libSorvadine.dll" "$LV2/manifest.ttl" \
         "$BUILD/sorvadine-render.exe"; do
    [ -f "$f" ] || die "the Windows build left no $f"
done

STAGE="$OUT/stage"
rm -rf "$STAGE" "$PACKAGES"
mkdir -p "$STAGE" "$PACKAGES"
cp -R "$VST3" "$LV2" "$STAGE/"
cp "$ARTEFACTS/Standalone/Sorvadine.exe" "$BUILD/sorvadine-render.exe" "$STAGE/"
# Notepad before Windows 10 shows LF-only text on one line.
sed -e "s/@VERSION@/$VERSION/g" -e 's/$/\r/' "$ROOT/packaging/windows/README.txt" >"$STAGE/README.txt"
# The licence, and the notices of all the code the binaries carry.
sed -e 's/$/\r/' "$ROOT/LICENSE" >"$STAGE/LICENSE.txt"
sed -e 's/$/\r/' "$ROOT/packaging/THIRD-PARTY-NOTICES.txt" >"$STAGE/THIRD-PARTY-NOTICES.txt"
# Symbols are of no use to a musician and triple the size.
$TRIPLE-strip --strip-unneeded "$STAGE/Sorvadine.exe" "$STAGE/sorvadine-render.exe" \
    "$STAGE/Sorvadine.vst3/Contents/x86_64-win/Sorvadine.vst3" "$STAGE/Sorvadine.lv2/libSorvadine.dll" \
    || die "stripping the Windows binaries failed"

# Every file in the zip and the installer gets the source date and plain
# permissions, and the zip lists them in a fixed order, without the extra
# fields that carry owners and times of their own (zip -X): two builds of
# one commit give the same bytes. zip writes local times, so in UTC.
find "$STAGE" -type d -exec chmod 755 {} + && find "$STAGE" -type f -exec chmod 644 {} + \
    && find "$STAGE" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} + \
    || die "setting the staged files' times failed"

ZIP="$PACKAGES/Sorvadine-$VERSION-win64.zip"
(cd "$STAGE" && find Sorvadine.vst3 Sorvadine.lv2 Sorvadine.exe sorvadine-render.exe README.txt \
        LICENSE.txt THIRD-PARTY-NOTICES.txt | LC_ALL=C sort \
    | TZ=UTC zip -q -X -9 -@ "$ZIP") \
    || die "making $ZIP failed"
step_end

if command -v makensis >/dev/null 2>&1; then
    step_start "installer"
    SETUP="$PACKAGES/Sorvadine-$VERSION-win64-setup.exe"
    makensis -V2 -DVERSION="$VERSION" -DSTAGE="$STAGE" -DOUTFILE="$SETUP" \
        "$ROOT/packaging/windows/Sorvadine.nsi" >"$OUT/makensis.log" 2>&1 \
        || die "makensis failed (see $OUT/makensis.log)"
    step_end
else
    die "makensis is missing (run without --no-apt)"
fi

(cd "$PACKAGES" && sha256sum -- *.zip *.exe >SHA256SUMS) || die "writing SHA256SUMS failed"

echo "== done"
printf '%s' "$TIMES"
for f in "$PACKAGES"/*; do
    echo "$(basename "$f"): $(stat -c %s "$f") bytes"
done
