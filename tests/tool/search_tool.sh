#!/bin/bash
# peekar-tool search: the same JPEG files as find, a folder's own files
# before its subfolders', each folder in name order, only regular files (a
# FIFO nobody writes to never stops it), no descent through folder links,
# NUL-ended entries with -0, the media table from the user's win.ini,
# per-icon lines, and clear errors for bad input.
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

# without a win.ini of the user's, the shipped table: the video kind lists
# today's video files besides MPEG and QuickTime, and nothing else
V="$T/videos"
mkdir -p "$V/sub"
for e in mpg MPEG mov mp4 m4v mkv webm ogv wmv flv 3gp ts m2ts; do touch "$V/clip.$e"; done
touch "$V/sub/deep.MKV" "$V/song.mid" "$V/movie.avi" "$V/notes.txt" "$V/clip.m2v"
want=$(cd "$V" && LC_ALL=C ls -f | LC_ALL=C grep '^clip\.' | LC_ALL=C grep -v 'm2v$' | LC_ALL=C sort -f | LC_ALL=C sed "s|^|$V/|")
check "shipped table: every video extension" '[ "$("$TOOL" search "$V" video)" = "$(printf "%s\n%s" "$want" "$V/sub/deep.MKV")" ]'
check "shipped table: AVI stays its own kind" '[ "$("$TOOL" search "$V" avi)" = "$V/movie.avi" ]'

# media kinds read the user's win.ini
mkdir -p "$XDG_CONFIG_HOME/TOBELU Soft"
printf '[mci extensions]\nxyz=WaveAudio\nmid=Sequencer\n' > "$XDG_CONFIG_HOME/TOBELU Soft/win.ini"
touch "$R/sound.XYZ" "$R/sub/song.mid" "$R/plain.wav"
check "wave kind from the user's table" '[ "$("$TOOL" search "$R" 2)" = "$R/sound.XYZ" ]'
check "midi kind from the user's table" '[ "$("$TOOL" search "$R" 6)" = "$R/sub/song.mid" ]'
check "video kind empty" '[ -z "$("$TOOL" search "$R" 8)" ]'
# a user's own table: MPEG, MOV and MPG are video whatever their device,
# and so is every extension whose device is MPEGVideo
touch "$V/clip.vob"
printf '[mci extensions]\nmov=QTVideo\nvob=mpegvideo\nmp4=AVIVideo\n' > "$XDG_CONFIG_HOME/TOBELU Soft/win.ini"
check "user's table: video by name or by device" \
  '[ "$("$TOOL" search "$V" video)" = "$(printf "%s\n%s" "$V/clip.mov" "$V/clip.vob")" ]'
check "user's table: a video name under another device is that kind" '[ "$("$TOOL" search "$V" avi)" = "$V/clip.mp4" ]'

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

# each folder in name order: ASCII letters as upper case, ties by raw bytes
# (what `LC_ALL=C sort -f` gives for the names of one folder)
O="$T/order"
mkdir -p "$O"
for n in b B a A _u '[' z Z 10 9 1 ab aB Ab AB a_b "$(printf '\202\240')" "$(printf '\377')" x_1 X2; do
  touch "$O/$n.jpg"
done
want=$(cd "$O" && LC_ALL=C ls -f | LC_ALL=C grep '\.jpg$' | LC_ALL=C sort -f | LC_ALL=C sed "s|^|$O/|")
check "name order" '[ "$("$TOOL" search "$O" 5)" = "$want" ]'

# only regular files, directly or through a link; FIFOs, sockets, devices
# and broken links are never listed, links to folders never searched
S="$T/special"
mkdir -p "$S/sub" "$S/elsewhere"
mkfifo "$S/x.jpg" "$S/x.ico" "$S/sub/y.JPEG"
touch "$S/real.jpg" "$S/elsewhere/t.jpg"
cp "$PEEKAR_TEST_DATA_DIR/icons/invert.ico" "$S/real.ico"
ln -s "$S/missing.jpg" "$S/broken.jpg"
ln -s /dev/null "$S/null.jpg"
ln -s "$S/x.jpg" "$S/tofifo.jpg"
ln -s "$S/elsewhere/t.jpg" "$S/sub/link.jpg"
ln -s "$S/elsewhere" "$S/sub/dirlink"
if command -v python3 >/dev/null 2>&1; then
  python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$S/sock.jpg"
fi
# a hang would mean a FIFO was opened: bounded so that the test fails instead
out=$(timeout 120 "$TOOL" search "$S" 5); rc=$?
check "special files: exit status 0" '[ $rc -eq 0 ]'
check "special files: only regular files" \
  '[ "$out" = "$(printf "%s\n" "$S/real.jpg" "$S/elsewhere/t.jpg" "$S/sub/link.jpg")" ]'
out=$(timeout 120 "$TOOL" search "$S" 0); rc=$?
check "special files: icon kind finishes" '[ $rc -eq 0 ]'
check "special files: icon kind lists the icon file only" '[ "$out" = "$(printf "%s\t0" "$S/real.ico")" ]'

# -0 ends each entry with NUL, so a name holding a newline stays whole;
# "--" ends the options
N="$T/nul"
mkdir -p "$N/sub" "$N/-0"
touch "$N/two"$'\n'"lines.jpg" "$N/plain.jpg" "$N/sub/tab"$'\t'"name.jpg" "$N/-0/opt.jpg"
check "-0 before the folder" \
  '[ "$("$TOOL" search -0 "$N" 5 | tr "\0\n" "|#")" = "$N/plain.jpg|$N/two#lines.jpg|$N/-0/opt.jpg|$N/sub/tab	name.jpg|" ]'
check "-0 after the kind" \
  '[ "$("$TOOL" search "$N/sub" 5 -0 | tr "\0" "|")" = "$N/sub/tab	name.jpg|" ]'
check "-- ends the options" '[ "$(cd "$N" && "$TOOL" search -- -0 5)" = "-0/opt.jpg" ]'
check "the usage names -0" '"$TOOL" search --help | grep -q -- "-0"'

# the image kind: the still pictures of Qt's image plugins, by extension in any case
I="$T/images"
mkdir -p "$I/sub"
touch "$I/a.png" "$I/b.WEBP" "$I/c.tif" "$I/d.tiff" "$I/e.tga" "$I/f.Ppm" "$I/g.jpg" "$I/h.pngx" \
      "$I/i.gif" "$I/j.bmp" "$I/sub/k.xpm" "$I/sub/l.ico"
want=$(printf "%s\n" "$I/a.png" "$I/b.WEBP" "$I/c.tif" "$I/d.tiff" "$I/e.tga" "$I/f.Ppm" "$I/sub/k.xpm")
check "image kind by row" '[ "$("$TOOL" search "$I" 9)" = "$want" ]'
check "image kind by name" '[ "$("$TOOL" search "$I" image)" = "$want" ]'

# bad input
"$TOOL" search "$R" 10 2>/dev/null; check "kind 10 refused" '[ $? -ne 0 ]'
"$TOOL" search "$R" x 2>/dev/null; check "kind x refused" '[ $? -ne 0 ]'
"$TOOL" search "$R" 2>/dev/null; check "missing kind refused" '[ $? -ne 0 ]'
err=$("$TOOL" search "$T/missing" 5 2>&1 >/dev/null); rc=$?
check "missing folder refused" '[ $rc -ne 0 ] && [ $(printf "%s\n" "$err" | wc -l) -eq 1 ]'
exit $fail
