# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Wine's settings for every Wine run of this project: the test scripts and
# the screenshot tool source this file, and the cross-build's toolchain file
# runs build-time programs through it (wine_exec).
#
#   . tools/lib/wine-env.sh      no debug output, no Mono, Gecko or menu
#                                builder, and no display: a script that
#                                wants one starts its own afterwards
#   wine_home DIR                HOME and the XDG_*_HOME folders in DIR
#   wine_exec HOME PREFIX CMD... runs CMD in prefix PREFIX with home HOME
#
# Nothing here needs Mono or Gecko, and their installers ask; the menu
# builder would copy an installer's Start-menu entries into the desktop's
# menus; Wine's debugger would hold a crashed program open behind a dialog
# until the run's time limit, where the crash itself must end the run.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe="

# Wine opens its windows on whatever display it inherits: on a desktop
# those would pop up in front of the developer.
unset DISPLAY WAYLAND_DISPLAY

# Wine links the prefix's Documents, Desktop and the like to folders in the
# home, and finds the home's data, configuration and cache folders through
# the XDG variables when they are set: all of them point into DIR.
wine_home()
{
    export HOME="$1"
    export XDG_CONFIG_HOME="$1/.config"
    export XDG_DATA_HOME="$1/.local/share"
    export XDG_CACHE_HOME="$1/.cache"
    export XDG_STATE_HOME="$1/.local/state"
    mkdir -p "$HOME"
}

# Wine refuses a prefix folder it does not own, so only its parent is made.
wine_exec()
{
    wine_home "$1"
    export WINEPREFIX="$2"
    shift 2
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec "$@"
}
