#!/bin/bash
# peekar-tool search: the same JPEG files as find, a folder's own files
# before its subfolders', no descent through folder links, the media table
# from the user's win.ini, per-icon lines, and clear errors for bad input.
set -u
TOOL=${PEEKAR_TOOL:?}
T=$(mktemp -d "${TMPDIR:-/tmp}/peekar-search-tool.XXXXXX")
trap 'rm -rf "$T"' EXIT
export HOME="$T/home" XDG_CONFIG_HOME="$T/home/.config"
mkdir -p "$HOME"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

R="$T/tree"
mkdir -p "$R/sub/deep" "$R/other" "$R/with space"
touch "$R/a.jpg" "$R/b.JPG" "$R/c.jpeg" "$R/d.jpe" "$R/e.gif" "$R/noext" \
      "$R/sub/s.Jpeg" "$R/sub/deep/x.jpg" "$R/other/o.jpg" "$R/with space/w.jpg"
ln -s "$R/other" "$R/sub/link.jpg"
ln -s "$R" "$R/sub/loop"

out=$("$TOOL" search "$R" 5); rc=$?
check "exit status 0" '[ $rc -eq 0 ]'
expected=$(find "$R" -iname '*.jpg' -o -iname '*.jpeg' | grep -v '/sub/link.jpg$' | sort)
check "same files as find" '[ "$(printf "%s\n" "$out" | sort)" = "$expected" ]'
# a folder's own files come before any file of a subfolder
first_sub=$(printf "%s\n" "$out" | grep -n "^$R/sub/" | head -1 | cut -d: -f1)
last_top=$(printf "%s\n" "$out" | grep -n "^$R/[^/]*$" | tail -1 | cut -d: -f1)
check "own files first" '[ "$last_top" -lt "$first_sub" ]'
# the deep folder's file comes right after its parent's own files
check "subtree before the next sibling" \
  '[ "$(printf "%s\n" "$out" | grep -A1 "^$R/sub/s.Jpeg$" | tail -1)" = "$R/sub/deep/x.jpg" ]'
# a trailing slash does not double the separator
out2=$("$TOOL" search "$R/" 5)
check "trailing slash" '[ "$out2" = "$out" ]'

# media kinds read the user's win.ini
mkdir -p "$XDG_CONFIG_HOME/TOBELU Soft"
printf '[mci extensions]\nxyz=WaveAudio\nmid=Sequencer\n' > "$XDG_CONFIG_HOME/TOBELU Soft/win.ini"
touch "$R/sound.XYZ" "$R/sub/song.mid" "$R/plain.wav"
check "wave kind from the user's table" '[ "$("$TOOL" search "$R" 2)" = "$R/sound.XYZ" ]'
check "midi kind from the user's table" '[ "$("$TOOL" search "$R" 6)" = "$R/sub/song.mid" ]'
check "video kind empty" '[ -z "$("$TOOL" search "$R" 8)" ]'

# per-icon lines: PATH<TAB>INDEX for each icon of the file
if command -v convert >/dev/null 2>&1; then
  mkdir -p "$T/icons"
  convert -size 32x32 xc:red "$T/icons/one.ico" 2>/dev/null
  n=$("$TOOL" icons "$T/icons/one.ico" 2>/dev/null)
  if [ "$n" = "1" ]; then
    check "icon kind line" '[ "$("$TOOL" search "$T/icons" 0)" = "$(printf "%s\t0" "$T/icons/one.ico")" ]'
  else
    echo "note: icon counting not available; icon line format not checked"
  fi
fi

# bad input
"$TOOL" search "$R" 9 2>/dev/null; check "kind 9 refused" '[ $? -ne 0 ]'
"$TOOL" search "$R" x 2>/dev/null; check "kind x refused" '[ $? -ne 0 ]'
"$TOOL" search "$R" 2>/dev/null; check "missing kind refused" '[ $? -ne 0 ]'
err=$("$TOOL" search "$T/missing" 5 2>&1 >/dev/null); rc=$?
check "missing folder refused" '[ $rc -ne 0 ] && [ $(printf "%s\n" "$err" | wc -l) -eq 1 ]'
exit $fail
