# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# Sourced by the scripts that build something from a Debian source package.
# The deb-src entries are derived from this machine's own deb entries into a
# private apt configuration, so neither the system's sources nor its package
# lists change, and no host or version is written down anywhere.
#
#   apt_source_setup DIR [SUITE]  derives the entries into DIR and runs
#                                 apt-get update there (its log is
#                                 DIR/update.log); with SUITE, every suite of
#                                 this machine's release is swapped for the
#                                 same suite of that release (bookworm-updates
#                                 becomes SUITE-updates, and so on)
#   apt_source_fetch PKG DEST     apt-get source PKG into DEST (log: DEST.log),
#                                 the newest version first; sets SRCDIR to the
#                                 unpacked tree
#   apt_private TOOL ARGS...      apt-get or apt-cache on the private
#                                 configuration
#
# Every failure prints one line naming the step and its log and exits.

apt_source_die()
{
    echo "$(basename "$0"): $*" >&2
    exit 1
}

apt_private()
{
    aptTool=$1
    shift
    "$aptTool" -q \
        -o Dir::Etc::sourcelist="$APT_SOURCE_DIR/sources.list" \
        -o Dir::Etc::sourceparts="$APT_SOURCE_DIR/sources.list.d" \
        -o Dir::State::Lists="$APT_SOURCE_DIR/lists" \
        -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="" \
        -o APT::Sandbox::User=root \
        "$@"
}

apt_source_setup()
{
    APT_SOURCE_DIR=$1
    targetSuite=${2:-}
    ownSuite=""
    if [ -n "$targetSuite" ]; then
        ownSuite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
        [ -n "$ownSuite" ] || apt_source_die "this machine's release has no code name in /etc/os-release to swap for $targetSuite"
        [ "$ownSuite" != "$targetSuite" ] || ownSuite=""
    fi

    rm -rf "$APT_SOURCE_DIR"
    mkdir -p "$APT_SOURCE_DIR/sources.list.d" "$APT_SOURCE_DIR/lists/partial"
    : >"$APT_SOURCE_DIR/sources.list"

    # One-line format: every "deb" line also as "deb-src", its suite (the
    # field after the options and the URI) swapped when asked.
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" | awk -v own="$ownSuite" -v target="$targetSuite" '
            {
                if (own != "") {
                    i = 2
                    if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) ++i; ++i }
                    ++i
                    if (i <= NF && index ($i, own) == 1) $i = target substr ($i, length (own) + 1)
                }
                print
            }' >>"$APT_SOURCE_DIR/sources.list"
    done

    # deb822 format: every stanza whose types include "deb" also as deb-src.
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v own="$ownSuite" -v target="$targetSuite" '
            BEGIN { RS = ""; ORS = "\n\n"; FS = "\n" }
            {
                out = ""; isDeb = 0
                for (i = 1; i <= NF; ++i) {
                    line = $i
                    if (line ~ /^[[:space:]]*#/) continue
                    if (line ~ /^Types:/) {
                        if (line ~ /[[:space:]]deb([[:space:]]|$)/) isDeb = 1
                        line = "Types: deb-src"
                    }
                    if (line ~ /^Enabled:[[:space:]]*no/) isDeb = 0
                    if (own != "" && line ~ /^Suites:/) {
                        n = split (substr (line, 8), suites, /[[:space:]]+/)
                        line = "Suites:"
                        for (j = 1; j <= n; ++j) {
                            if (suites[j] == "") continue
                            s = suites[j]
                            if (index (s, own) == 1) s = target substr (s, length (own) + 1)
                            line = line " " s
                        }
                    }
                    out = out line "\n"
                }
                if (isDeb) printf "%s\n", out
            }' "$f" >"$APT_SOURCE_DIR/sources.list.d/$(basename "$f")"
    done

    [ -s "$APT_SOURCE_DIR/sources.list" ] || grep -q . "$APT_SOURCE_DIR"/sources.list.d/* 2>/dev/null \
        || apt_source_die "no deb entries in this machine's apt configuration to derive deb-src entries from"

    apt_private apt-get update >"$APT_SOURCE_DIR/update.log" 2>&1 \
        || apt_source_die "apt-get update with the derived deb-src entries failed (see $APT_SOURCE_DIR/update.log)"
}

# apt_source_versions PKG: the versions of source package PKG that apt
# offers, newest first; stops when there is none.
apt_source_versions()
{
    v=$(apt_private apt-cache showsrc "$1" 2>/dev/null \
        | sed -n 's/^Version:[[:space:]]*//p' | sort -u -r -V)
    [ -n "$v" ] || apt_source_die "apt offers no source package $1 (see $APT_SOURCE_DIR/update.log)"
    echo "$v"
}

apt_source_fetch()
{
    srcpkg=$1
    dest=$2
    rm -rf "$dest"
    mkdir -p "$dest"
    # The newest version apt offers first; when the archive no longer holds
    # its files (a security update replaced by a newer one, or a mirror that
    # lags behind its index), the next one apt offers.
    versions=$(apt_source_versions "$srcpkg") || exit 1
    : >"$dest.log"
    fetched=""
    for v in $versions; do
        rm -rf "$dest" && mkdir -p "$dest"
        if (cd "$dest" && apt_private apt-get source "$srcpkg=$v" >>"$dest.log" 2>&1); then
            fetched=$v
            break
        fi
    done
    [ -n "$fetched" ] || apt_source_die "apt-get source $srcpkg failed for every version apt offers (see $dest.log)"
    echo "   $srcpkg $fetched"
    SRCDIR=$(find "$dest" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    [ -n "$SRCDIR" ] || apt_source_die "apt-get source $srcpkg unpacked nothing (see $dest.log)"
}

# apt_source_fetch_upstream PKG DEST: only the upstream tarballs of PKG
# (apt-get source --download-only, each file checked by apt against the
# signed index), unpacked as dpkg-source lays them out: the main tarball
# at the top, each component tarball in a folder of its name. Debian's own
# changes are left out. Sets SRCDIR.
apt_source_fetch_upstream()
{
    srcpkg=$1
    dest=$2
    rm -rf "$dest"
    mkdir -p "$dest"
    versions=$(apt_source_versions "$srcpkg") || exit 1
    : >"$dest.log"
    fetched=""
    for v in $versions; do
        rm -rf "$dest" && mkdir -p "$dest/download"
        tarballs=$(apt_private apt-cache showsrc "$srcpkg" 2>/dev/null | awk -v v="$v" '
            /^Version:/ { ours = ($2 == v) }
            /^[^ ]/     { inFiles = ($1 == "Files:") ; next }
            ours && inFiles && $3 ~ /\.orig(-[A-Za-z0-9-]+)?\.tar\./ { print $3 }' | sort -u)
        [ -n "$tarballs" ] || continue
        # The package's own files (.dsc, Debian's changes) are not needed,
        # so apt-get's verdict on them does not count: every upstream
        # tarball has to be there.
        (cd "$dest/download" && apt_private apt-get source --download-only "$srcpkg=$v") >>"$dest.log" 2>&1 || true
        complete=1
        for t in $tarballs; do
            [ -f "$dest/download/$t" ] || complete=0
        done
        if [ "$complete" = 1 ]; then
            fetched=$v
            break
        fi
    done
    [ -n "$fetched" ] || apt_source_die "apt-get source $srcpkg brought no complete set of upstream tarballs for any version apt offers (see $dest.log)"
    echo "   $srcpkg $fetched (upstream tarballs)"
    SRCDIR="$dest/tree"
    mkdir -p "$SRCDIR"
    for t in $tarballs; do
        component=$(echo "$t" | sed -n 's/.*\.orig-\([A-Za-z0-9-]*\)\.tar\..*/\1/p')
        into="$SRCDIR${component:+/$component}"
        mkdir -p "$into"
        tar -x -f "$dest/download/$t" -C "$into" --strip-components=1 >>"$dest.log" 2>&1 \
            || apt_source_die "unpacking $t failed (see $dest.log)"
    done
}
