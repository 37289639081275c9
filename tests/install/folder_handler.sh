#!/bin/bash
# Installing Peekar never makes it the desktop's default folder handler (what
# xdg-open, a browser's "show in folder" and every "open folder" start):
# installed into a scratch prefix, alone or beside a file manager's entry,
# on a desktop that sets no default, xdg-mime and GIO both answer with the
# file manager or with nothing, never with Peekar.
set -euo pipefail
: "${PEEKAR_BUILD_DIR:?}" "${PEEKAR_APP_ID:?}"
for tool in xdg-mime gio update-desktop-database; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/install-deps installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ours="$PEEKAR_APP_ID.desktop"

# Installed for real, its bin/ on PATH, so that GIO sees the entry as a
# program it could start.
prefix="$work/prefix"
cmake --install "$PEEKAR_BUILD_DIR" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; exit 1; }
applications="$prefix/share/applications"
[ -f "$applications/$ours" ] || { echo "FAIL: $ours not installed" >&2; exit 1; }

# No desktop named, no display (xdg-mime would ask the X server which one
# runs), no user or system default: the data folders are the prefix's only.
home="$work/home"
mkdir -p "$home/config" "$home/data" "$work/etc"
session() {
    env -i HOME="$home" PATH="$prefix/bin:/usr/bin:/bin" LANG=C.UTF-8 \
        XDG_CONFIG_HOME="$home/config" XDG_CONFIG_DIRS="$work/etc" \
        XDG_DATA_HOME="$home/data" XDG_DATA_DIRS="$prefix/share" "$@"
}

file_manager="[Desktop Entry]
Type=Application
Name=Files
Exec=true %U
MimeType=inode/directory;
Categories=System;FileManager;"

#   file manager entry installed beside ours ("" for none) | default expected ("" for none)
cases=(
    "|"
    "filer.desktop|filer.desktop"
    "org.example.Files.desktop|org.example.Files.desktop"
    "zz-files.desktop|zz-files.desktop"
)
for case in "${cases[@]}"; do
    IFS='|' read -r manager want <<<"$case"
    find "$applications" -name '*.desktop' ! -name "$ours" -delete
    [ -n "$manager" ] && printf '%s\n' "$file_manager" >"$applications/$manager"
    # What the package's trigger does on an install.
    update-desktop-database "$applications"
    label="with ${manager:-no file manager}"

    got=$(session xdg-mime query default inode/directory) || true
    [ "$got" = "$want" ] || fail "$label: xdg-mime answers '$got', not '${want:-nothing}'"

    # GIO (gio open, GTK programs): the default is not ours, nor is Peekar
    # among the programs registered for folders.
    session gio mime inode/directory >"$work/gio.txt" 2>&1 || true
    if grep -qF "$ours" "$work/gio.txt"; then fail "$label: GIO lists Peekar for folders:"$'\n'"$(cat "$work/gio.txt")"; fi
    if [ -n "$want" ]; then
        grep -qF "Default application for “inode/directory”: $want" "$work/gio.txt" ||
            fail "$label: GIO's default is not $want:"$'\n'"$(cat "$work/gio.txt")"
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "folder handler: Peekar is the default in none of ${#cases[@]} desktops"
