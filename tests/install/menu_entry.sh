#!/bin/bash
# The menu entry as `cmake --install --prefix` writes it for each prefix:
# under /usr it names the programs bare, under any other prefix by their full
# path (quoted and escaped where the path needs it), and it stays valid.
# Installed under a prefix whose bin/ is not on PATH, GLib's launcher (the
# one GNOME, Xfce and most menus use) still shows it and starts the program
# with the folder it is given, byte for byte.
set -euo pipefail
: "${PEEKAR_BUILD_DIR:?}" "${PEEKAR_APP_ID:?}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
entry_name="$PEEKAR_APP_ID.desktop"

install_into() {  # PREFIX [DESTDIR]
    DESTDIR="${2:-}" cmake --install "$PEEKAR_BUILD_DIR" --prefix "$1" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; exit 1; }
}

# A home and a PATH of a fresh session: the standard folders only, none of
# the prefixes installed into, no display (so the started program stops at
# its display check and opens no window).
home="$work/home"
mkdir -p "$home"
session() {
    env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
        XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        XDG_DATA_DIRS=/usr/share "$@"
}

# The Exec and TryExec lines for each prefix, as they must stand in the
# file (W is the work folder). A path with a reserved character is quoted in
# Exec, with a backslash before $ (doubled, as every backslash of a string
# value), and % is written %% there (a field code otherwise). (CMake installs
# into no prefix that holds a backslash.) Each prefix is installed under a
# DESTDIR (files only), or for real and then started through GLib's
# launcher; GLib looks for the program of an Exec line before it expands %%,
# so it refuses any entry whose program path holds a %: that prefix is
# installed for real but only its lines are checked.
#   prefix | installed | Exec line | TryExec line
W=$work
cases=(
    "/usr|destdir|Exec=peekar %f|TryExec=peekar"
    "/usr/local|destdir|Exec=/usr/local/bin/peekar %f|TryExec=/usr/local/bin/peekar"
    "/opt/peekar|destdir|Exec=/opt/peekar/bin/peekar %f|TryExec=/opt/peekar/bin/peekar"
    "$W/home/.local|launch|Exec=$W/home/.local/bin/peekar %f|TryExec=$W/home/.local/bin/peekar"
    "$W/my apps|launch|Exec=\"$W/my apps/bin/peekar\" %f|TryExec=$W/my apps/bin/peekar"
    "$W/cost \$5 (x)|launch|Exec=\"$W/cost \\\\\$5 (x)/bin/peekar\" %f|TryExec=$W/cost \$5 (x)/bin/peekar"
    "$W/50%|real|Exec=$W/50%%/bin/peekar %f|TryExec=$W/50%/bin/peekar"
)
for case in "${cases[@]}"; do
    IFS='|' read -r prefix how want_exec want_tryexec <<<"$case"
    dest=""
    [ "$how" = destdir ] && dest="$work/dest-$(echo "$prefix" | md5sum | cut -c1-8)"
    install_into "$prefix" "$dest"
    entry="$dest$prefix/share/applications/$entry_name"
    [ -f "$entry" ] || { fail "$prefix: no $entry_name installed"; continue; }
    desktop-file-validate "$entry" || fail "$prefix: desktop-file-validate"
    [ "$(grep '^Exec=' "$entry")" = "$want_exec" ] || fail "$prefix: $(grep '^Exec=' "$entry"), not $want_exec"
    [ "$(grep '^TryExec=' "$entry")" = "$want_tryexec" ] ||
        fail "$prefix: $(grep '^TryExec=' "$entry"), not $want_tryexec"
    grep -q '@PEEKAR' "$entry" && fail "$prefix: a placeholder is left in the entry"
    [ "$how" = launch ] || continue

    # Installed for real, its bin/ off PATH: the launcher loads the entry
    # (it refuses one whose TryExec it cannot find) and runs Exec with a
    # folder. The program names a missing folder in its refusal, so the
    # line shows the argument arrived whole; a real folder gets past the
    # command line to the display check.
    for folder in "$work/no such folder" "$work/tree \$HOME 100%"; do
        out=$(cd "$work" && session gio launch "$entry" "$folder" 2>&1) || true
        want="peekar: $folder: no such file or folder"
        grep -qxF "$want" <<<"$out" || fail "$prefix: launching with '$folder' printed '$out', not '$want'"
    done
    mkdir -p "$work/tree \$HOME 100%"
    out=$(cd "$work" && session gio launch "$entry" "$work/tree \$HOME 100%" 2>&1) || true
    grep -q 'no display found' <<<"$out" || fail "$prefix: launching with a folder printed '$out'"
    rmdir "$work/tree \$HOME 100%"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "menu entry: ${#cases[@]} prefixes, all checks passed"
