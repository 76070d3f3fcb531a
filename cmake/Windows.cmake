# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Windows builds (cross-built with cmake/toolchains/MinGW-w64.cmake): Debian's JUCE
# reads PNG and JPEG images through the system libpng and libjpeg instead of
# its own copies, so the MinGW builds of both must be linked in. Static
# archives only, so that the plug-in needs nothing beside Windows' own DLLs.

find_path (SORVADINE_PNG_INCLUDE_DIR png.h)
find_path (SORVADINE_JPEG_INCLUDE_DIR jpeglib.h)
find_library (SORVADINE_PNG_LIBRARY NAMES libpng16.a libpng.a)
find_library (SORVADINE_JPEG_LIBRARY NAMES libjpeg.a)
find_library (SORVADINE_ZLIB_LIBRARY NAMES libz.a)

foreach (sorvadineVar SORVADINE_PNG_INCLUDE_DIR SORVADINE_JPEG_INCLUDE_DIR
                      SORVADINE_PNG_LIBRARY SORVADINE_JPEG_LIBRARY SORVADINE_ZLIB_LIBRARY)
    if (NOT ${sorvadineVar})
        message (FATAL_ERROR "${sorvadineVar} not found: build the MinGW dependencies "
                             "with tools/windows.sh and pass SORVADINE_WINDOWS_DEPS")
    endif()
endforeach()

# JUCE includes jpegint.h through jpeglib.h (it defines JPEG_INTERNALS).
if (NOT EXISTS "${SORVADINE_JPEG_INCLUDE_DIR}/jpegint.h")
    message (FATAL_ERROR "jpegint.h is missing beside ${SORVADINE_JPEG_INCLUDE_DIR}/jpeglib.h")
endif()

# Every target that compiles the framework's graphics module links this: the
# shared library, and the validation host, which compiles the framework
# once more.
add_library (SorvadineWindowsImageLibraries INTERFACE)

target_include_directories (SorvadineWindowsImageLibraries INTERFACE
    "${SORVADINE_PNG_INCLUDE_DIR}"
    "${SORVADINE_JPEG_INCLUDE_DIR}")

# libpng needs zlib, so zlib comes after it.
target_link_libraries (SorvadineWindowsImageLibraries INTERFACE
    "${SORVADINE_PNG_LIBRARY}"
    "${SORVADINE_JPEG_LIBRARY}"
    "${SORVADINE_ZLIB_LIBRARY}")

target_link_libraries (Sorvadine PUBLIC SorvadineWindowsImageLibraries)
