#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Sorvadine developers
# SPDX-License-Identifier: GPL-3.0-or-later

# The installed documentation reads as in the repository: every page and
# picture of docs/ is installed under docs/, and every relative link and
# picture of the installed README.md resolves in the installed folder.
# Sourced by check-package.sh and check-user-install.sh, which define fail().
#   check_doc_links <installed doc folder> <where, for the messages>

check_doc_links()
{
    cdl_dir=$1
    cdl_where=$2
    cdl_source="$(cd "$(dirname "$0")/../.." && pwd)"

    [ -f "$cdl_dir/README.md" ] || fail "$cdl_where: no README.md in $cdl_dir"

    for cdl_file in "$cdl_source"/docs/*.md "$cdl_source"/docs/*.png; do
        [ -f "$cdl_file" ] || continue
        [ -f "$cdl_dir/docs/$(basename "$cdl_file")" ] \
            || fail "$cdl_where: docs/$(basename "$cdl_file") is not installed in $cdl_dir/docs"
    done

    # Inline links and pictures, [text](target) and ![alt](target), and
    # HTML pictures; targets with a scheme, and anchors within the page,
    # lead elsewhere.
    cdl_targets=$( (grep -o '](\([^) ]*\)' "$cdl_dir/README.md" | sed 's/^](//'
                    grep -o 'src="[^"]*"' "$cdl_dir/README.md" | sed 's/^src="//; s/"$//') \
                   | grep -v -e '^[a-zA-Z][a-zA-Z0-9+.-]*:' -e '^#' | sed 's/#.*//' | sort -u)

    for cdl_target in $cdl_targets; do
        case "$cdl_target" in
            # The licence and the notices are installed as Debian's copyright file.
            LICENSE | packaging/THIRD-PARTY-NOTICES.txt)
                [ -f "$cdl_dir/copyright" ] || fail "$cdl_where: README.md links $cdl_target, and $cdl_dir has no copyright file"
                ;;
            # The changelog is installed in the form Debian reads.
            CHANGELOG.md)
                [ -f "$cdl_dir/changelog.gz" ] || fail "$cdl_where: README.md links $cdl_target, and $cdl_dir has no changelog.gz"
                ;;
            *)
                [ -e "$cdl_dir/$cdl_target" ] || fail "$cdl_where: README.md links $cdl_target, which is not in $cdl_dir"
                ;;
        esac
    done
}
