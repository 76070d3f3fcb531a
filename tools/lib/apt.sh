# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Installs Debian packages the way every script here does: apt-get without
# questions and without recommended packages, through sudo when not root.
# Sourced; the caller names the failing step in its own words.
#
#   apt_install PACKAGE...   refreshes the package lists, then installs;
#                            a name ending in "?" is installed only where
#                            the release offers it (a tool that another
#                            release ships inside a package named as well)

# Runs a command as root: directly when already root, else through sudo.
as_root()
{
    if [ "$(id -u)" = 0 ]; then
        "$@"
    else
        sudo "$@"
    fi
}

# A lock held by another apt run is waited for rather than failed on.
apt_get()
{
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=600 "$@"
}

apt_install()
{
    apt_get update -qq || { echo "apt-get update failed" >&2; return 1; }
    for package in "$@"; do
        shift
        case "$package" in
            *\?)
                package=${package%?}
                apt-cache show "$package" >/dev/null 2>&1 || continue
                ;;
        esac
        set -- "$@" "$package"
    done
    apt_get install -y -qq --no-install-recommends "$@" >/dev/null \
        || { echo "apt-get install failed: $*" >&2; return 1; }
}
