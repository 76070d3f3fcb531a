# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# What the checks of the packaged Windows binaries share (sourced by
# system-dlls.sh and pe-flags.sh, which set ROOT).
#
#   pe_stage NAME [FOLDER]   checks that objdump is there and sets STAGE to
#                            FOLDER, or to the zip in build-windows/packages,
#                            unpacked; NAME starts the error lines
#   PE_BINARIES              the shipped binaries, as named in STAGE

OBJDUMP=x86_64-w64-mingw32-objdump

pe_stage()
{
    pe_name=$1
    shift
    command -v "$OBJDUMP" >/dev/null 2>&1 || { echo "$pe_name: $OBJDUMP is missing (tools/windows.sh installs it)" >&2; exit 1; }
    if [ $# -ge 1 ]; then
        STAGE=$1
        [ -d "$STAGE" ] || { echo "$pe_name: no folder $STAGE" >&2; exit 1; }
    else
        . "$ROOT/tests/windows/wine.sh"
        unpack_release
        STAGE=$RELEASE
    fi
}

PE_BINARIES="Sorvadine.exe sorvadine-render.exe Sorvadine.vst3/Contents/x86_64-win/Sorvadine.vst3 Sorvadine.lv2/libSorvadine.dll"
