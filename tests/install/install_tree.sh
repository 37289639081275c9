#!/bin/bash
# Installs this build into a temporary DESTDIR and checks the installed tree:
# every file in its place and no other, the desktop entry and the AppStream
# metadata valid and naming one application id, the man pages clean, and the
# installed programs running from there, finding their data files and
# refusing bad arguments with status 2.
set -euo pipefail
: "${PEEKAR_BUILD_DIR:?}" "${PEEKAR_APP_ID:?}" "${PEEKAR_VERSION:?}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dest="$work/dest"
prefix=/opt/peekar-test
root="$dest$prefix"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR="$dest" cmake --install "$PEEKAR_BUILD_DIR" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log" >&2; exit 1; }

id=$PEEKAR_APP_ID
icon_sizes="16 32 48 64 128 256"
expected="bin/peekar
bin/peekar-tool
share/peekar/peekar-help.html
share/peekar/win.ini
share/applications/$id.desktop
share/thumbnailers/peekar.thumbnailer
share/metainfo/$id.metainfo.xml
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/peekar.1.gz
share/man/man1/peekar-tool.1.gz
share/doc/peekar/copyright
share/doc/peekar/changelog.gz"
for s in $icon_sizes; do expected+=$'\n'"share/icons/hicolor/${s}x${s}/apps/$id.png"; done

# Exactly these files: none missing, nothing else.
installed=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort)
diff <(echo "$expected" | sort) <(echo "$installed") >"$work/files.diff" ||
    fail "installed files differ from the list (< missing, > unexpected):"$'\n'"$(cat "$work/files.diff")"
for exe in bin/peekar bin/peekar-tool; do [ -x "$root/$exe" ] || fail "$exe is not executable"; done

# Each PNG is square at its size (width and height from the IHDR chunk).
for s in $icon_sizes; do
    png="$root/share/icons/hicolor/${s}x${s}/apps/$id.png"
    [ -f "$png" ] || continue
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "$(head -c8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
    [ "$w" = "$s" ] && [ "$h" = "$s" ] || fail "$png is ${w}x${h}, not ${s}x${s}"
done

# The desktop entry and the metadata: valid, and one id throughout.
desktop="$root/share/applications/$id.desktop"
metainfo="$root/share/metainfo/$id.metainfo.xml"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
for line in "Icon=$id" "Exec=$prefix/bin/peekar %f" "TryExec=$prefix/bin/peekar" "Type=Application"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks '$line'"
done
# The file types Peekar shows, in the entry and the metadata alike; never
# folders, which Peekar opens only when asked (see folder_handler.sh).
types="image/jpeg image/gif image/bmp image/x-bmp image/vnd.microsoft.icon image/x-icon image/x-win-bitmap
application/x-navi-animation application/x-ms-dos-executable application/x-msdownload application/x-ms-ne-executable"
want_mime="MimeType=$(printf '%s;' $types)"
[ "$(grep '^MimeType=' "$desktop")" = "$want_mime" ] ||
    fail "the desktop entry's $(grep '^MimeType=' "$desktop"), not $want_mime"
got_media=$(sed -n 's|^ *<mediatype>\(.*\)</mediatype>$|\1|p' "$metainfo" | tr '\n' ' ')
[ "$got_media" = "$(printf '%s ' $types)" ] || fail "the metadata provides the media types '$got_media'"
if grep -q '^MimeType=.*inode/directory' "$desktop" || grep -q '<mediatype>inode/directory' "$metainfo"; then
    fail "folders are declared as a type Peekar opens"
fi
grep -qF "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $id.desktop"
grep -qF "<release version=\"$PEEKAR_VERSION\"" "$metainfo" || fail "the metadata has no release $PEEKAR_VERSION"

# The licence: MIT in the metadata (FSFAP for the metadata itself), and the
# copyright file in Debian's machine-readable form, its licence text that of
# LICENSE word for word.
grep -qF "<project_license>MIT</project_license>" "$metainfo" || fail "the metadata's project licence is not MIT"
grep -qF "<metadata_license>FSFAP</metadata_license>" "$metainfo" || fail "the metadata's own licence is not FSFAP"
copyright="$root/share/doc/peekar/copyright"
for line in "Files: *" "Copyright: $(sed -n 's/^Copyright (c) //p' "$PEEKAR_SOURCE_DIR/LICENSE")" "License: MIT"; do
    grep -qxF "$line" "$copyright" || fail "the copyright file lacks '$line'"
done
grep -qx 'Copyright (c) [0-9]* The Peekar authors' "$PEEKAR_SOURCE_DIR/LICENSE" ||
    fail "LICENSE does not name The Peekar authors"
# The stand-alone "License: MIT" paragraph (the second such line), unfolded.
license_text=$(awk 'BEGIN { p = 0 } /^License: MIT$/ { n++; if (n == 2) { p = 1; next } } p && /^ / { print }' "$copyright" |
    sed 's/^ \.$//; s/^ //')
expected_text=$(sed '1,/^Copyright (c) /d' "$PEEKAR_SOURCE_DIR/LICENSE" | sed '/./,$!d')
[ -n "$license_text" ] && [ "$license_text" = "$expected_text" ] ||
    fail "the copyright file's MIT text is not LICENSE's:"$'\n'"$(diff <(echo "$expected_text") <(echo "$license_text"))"

# The man pages render without a warning and name their program.
for page in peekar peekar-tool; do
    file="$root/share/man/man1/$page.1.gz"
    warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null || echo "man failed")
    [ -z "$warnings" ] || fail "man $page: $warnings"
    MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME" || fail "man $page has no NAME section"
    zcat "$file" | grep -q "^\.TH .*\"Peekar $PEEKAR_VERSION\"" || fail "man $page does not carry version $PEEKAR_VERSION"
done

# The installed programs, run from the DESTDIR with a home of their own and
# no display, so that nothing can start a window by mistake.
home="$work/home"
mkdir -p "$home"
run() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" \
        XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" "$@"
}
[ "$(run "$root/bin/peekar-tool" --version)" = "peekar-tool $PEEKAR_VERSION" ] || fail "peekar-tool --version"
[ "$(run "$root/bin/peekar" --version)" = "peekar $PEEKAR_VERSION" ] || fail "peekar --version"
run "$root/bin/peekar" --help | head -1 | grep -qx 'usage: peekar \[--kind KIND\] \[FOLDER | FILE...\]' || fail "peekar --help"
run "$root/bin/peekar-tool" --help | grep -q '^ *peekar-tool search .*FOLDER KIND$' || fail "peekar-tool --help"

# Where the installed viewer finds its files, asked offscreen.
paths=$(run env QT_QPA_PLATFORM=offscreen "$root/bin/peekar" --paths) || fail "peekar --paths"
for line in "program: $root/bin" \
            "help page: $root/share/peekar/peekar-help.html" \
            "media table: $root/share/peekar/win.ini" \
            "settings: $home/config/TOBELU Soft/peekar.ini" \
            "wallpaper: $home/data/TOBELU Soft/peekar/WALLP.BMP" \
            "desktop file: $id.desktop"; do
    grep -qxF "$line" <<<"$paths" || fail "peekar --paths lacks '$line'; it printed:"$'\n'"$paths"
done

# The installed tool reads the installed media table: WAV files are found.
tree="$work/tree"
mkdir -p "$tree/sub"
printf 'x' >"$tree/sub/ding.wav"
printf 'x' >"$tree/note.txt"
[ "$(run "$root/bin/peekar-tool" search "$tree" 2)" = "$tree/sub/ding.wav" ] ||
    fail "the installed peekar-tool search did not find the WAV file"

# Bad arguments: status 2, one line on stderr naming the fault (a wrong form
# also says where to read how to call it), nothing on stdout.
#   arguments (| separated) | stderr
T="Try 'peekar --help'."
TT="Try 'peekar-tool --help'."
bad_cases=(
    "--bogus|peekar: unknown option '--bogus'. $T"
    "--kind|peekar: --kind needs a KIND. $T"
    "--kind|jpeg|peekar: --kind needs a FOLDER to search. $T"
    "--kind|jpg|$tree|peekar: unknown kind 'jpg' (use 0-9 or icon, bitmap, wav, cursor, gif, jpeg, midi, avi, video, image)"
    "--kind|10|$tree|peekar: unknown kind '10' (use 0-9 or icon, bitmap, wav, cursor, gif, jpeg, midi, avi, video, image)"
    "$tree/missing|peekar: $tree/missing: no such file or folder"
    "--kind|jpeg|$tree/missing|peekar: $tree/missing: no such file or folder"
    "$tree/note.txt|peekar: $tree/note.txt: not a kind of file Peekar searches for. $T"
    "$tree|$tree/sub|peekar: only one FOLDER can be given ('$tree/sub' is one too many). $T"
)
for case in "${bad_cases[@]}"; do
    IFS='|' read -r -a fields <<<"$case"
    n=${#fields[@]}
    want=${fields[n - 1]}
    args=("${fields[@]:0:n-1}")
    status=0
    run "$root/bin/peekar" "${args[@]}" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] || fail "peekar ${args[*]}: status $status, not 2"
    [ ! -s "$work/out" ] || fail "peekar ${args[*]}: printed on stdout"
    [ "$(cat "$work/err")" = "$want" ] || fail "peekar ${args[*]}: said '$(cat "$work/err")'"
done
# The tool: the same rule for usage errors, whatever the command.
tool_cases=(
    "|peekar-tool: no command given. $TT"
    "--bogus|peekar-tool: unknown option '--bogus'. $TT"
    "-x|peekar-tool: unknown option '-x'. $TT"
    "nonsense|peekar-tool: unknown command 'nonsense'. $TT"
    "jpeg|in.jpg|out.bmp|--bogus|peekar-tool jpeg: unknown option '--bogus'. $TT"
    "jpeg|in.jpg|peekar-tool jpeg: needs IN and OUT.bmp. $TT"
    "jpeg|in.jpg|-|peekar-tool jpeg: OUT cannot be standard output ('-'). $TT"
    "bmp|in.bmp|-|peekar-tool bmp: OUT cannot be standard output ('-'). $TT"
    "bmp|a|b|c|peekar-tool bmp: one argument too many ('c'). $TT"
    "gif|in.gif|peekar-tool gif: needs IN and PREFIX. $TT"
    "icons|peekar-tool icons: needs FILE. $TT"
    "ico|f.ico|x|out.ico|peekar-tool ico: INDEX must be a number from 0, not 'x'. $TT"
    "ico|f.ico|0|-|peekar-tool ico: OUT.ico cannot be standard output ('-'). $TT"
    "frame|f.ani|0|out.ico|--bogus|peekar-tool frame: unknown option '--bogus'. $TT"
    "search|$tree|jpg|peekar-tool search: unknown kind 'jpg' (use 0-9 or icon, bitmap, wav, cursor, gif, jpeg, midi, avi, video, image). $TT"
    "search|$tree|peekar-tool search: needs FOLDER and KIND. $TT"
)
for case in "${tool_cases[@]}"; do
    IFS='|' read -r -a fields <<<"$case"
    n=${#fields[@]}
    want=${fields[n - 1]}
    args=("${fields[@]:0:n-1}")
    [ "${#args[@]}" -eq 1 ] && [ -z "${args[0]}" ] && args=()
    status=0
    (cd "$work" && run "$root/bin/peekar-tool" "${args[@]}") >"$work/out" 2>"$work/err" || status=$?
    [ "$status" -eq 2 ] || fail "peekar-tool ${args[*]}: status $status, not 2"
    [ ! -s "$work/out" ] || fail "peekar-tool ${args[*]}: printed on stdout"
    [ "$(cat "$work/err")" = "$want" ] || fail "peekar-tool ${args[*]}: said '$(cat "$work/err")'"
done
[ ! -e "$work/-" ] || fail "a file named '-' was written"
# COMMAND --help prints that command's usage on stdout.
for cmd in jpeg bmp gif icons ico frame search; do
    status=0
    help=$(run "$root/bin/peekar-tool" "$cmd" --help 2>"$work/err") || status=$?
    [ "$status" -eq 0 ] && [ ! -s "$work/err" ] && grep -q "^usage: peekar-tool $cmd " <<<"$help" ||
        fail "peekar-tool $cmd --help: status $status, printed '$help'"
done
# The kind names of peekar --kind work for the tool's search too.
[ "$(run "$root/bin/peekar-tool" search "$tree" wav)" = "$tree/sub/ding.wav" ] ||
    fail "peekar-tool search with the kind name 'wav' did not find the WAV file"

# Good arguments get past the command line: without a display the program
# then stops at the display check (status 1), not at the arguments.
for args in "$tree" "--kind jpeg $tree" "--kind=7 $tree/sub"; do
    status=0
    # shellcheck disable=SC2086
    run "$root/bin/peekar" $args >/dev/null 2>"$work/err" || status=$?
    [ "$status" -eq 1 ] && grep -q 'no display found' "$work/err" ||
        fail "peekar $args: status $status, '$(cat "$work/err")'"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "installed tree under $prefix: $(echo "$installed" | wc -l) files, all checks passed"
