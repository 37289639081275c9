#!/bin/bash
# peekar-tool thumbnail: every kind of input at the sizes file managers ask
# for, the PNG at most SIZE x SIZE with the picture's shape and alpha kept,
# and for bad input, bad arguments or an output that cannot be written the
# exit status, one line naming the file, and no file (nor a temporary one).
set -u
TOOL=${PEEKAR_TOOL:?}
DATA=${PEEKAR_TEST_DATA_DIR:?}
command -v identify >/dev/null 2>&1 && command -v convert >/dev/null 2>&1 ||
  { echo "SKIP: ImageMagick is needed to read the thumbnails back"; exit 77; }
T=$(mktemp -d "${TMPDIR:-/tmp}/peekar-thumbnail-tool.XXXXXX")
trap 'chmod -R u+w "$T"; rm -rf "$T"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

# One input of every kind the thumbnailer draws.
I="$T/in"
mkdir -p "$I"
cp "$DATA/icons/nsis-menu.ico" "$I/menu.ico"
# a cursor: the icon file with its type word set to 2 (cursor)
python3 -c 'import sys; b = bytearray(open(sys.argv[1], "rb").read()); b[2] = 2; open(sys.argv[2], "wb").write(b)' \
  "$DATA/icons/nsis-menu.ico" "$I/menu.cur"
cp "$DATA/icons/sdl-rgbrgb.ani" "$I/rgb.ani"
cp "$DATA/icons/groups-pe32.exe" "$I/program.exe"
cp "$DATA/icons/groups-pe64.dll" "$I/library.DLL"
cp "$DATA/icons/groups-pe32.exe" "$I/saver.scr"
cp "$DATA/icons/groups-pe64.dll" "$I/panel.cpl"
cp "$DATA/icons/groups-ne16.exe" "$I/old.exe"
cp "$DATA/bmp/rgb24.bmp" "$I/picture.bmp"
cp "$DATA/gif/sdl-rgbrgb.gif" "$I/animation.gif"
cp "$DATA/jpeg/testorig.jpg" "$I/photo.jpg"
cp "$DATA/jpeg/peacock.progressive.jpeg" "$I/progressive.jpeg"
# a GIF that is transparent but for a square in its top-left corner
convert -size 400x200 xc:none -fill blue -draw 'rectangle 0,0 99,99' "$I/clear.gif"

O="$T/out"
mkdir -p "$O"
for f in "$I"/*; do
  for size in 16 128 256; do
    out="$O/$(basename "$f")-$size.png"
    "$TOOL" thumbnail "$f" "$out" "$size" 2>"$T/err"; rc=$?
    check "$(basename "$f") at $size: exit 0 ($(cat "$T/err"))" '[ $rc -eq 0 ]'
    [ -f "$out" ] || { echo "FAIL: $(basename "$f") at $size: no PNG"; fail=1; continue; }
    read -r w h channels <<<"$(identify -format '%w %h %[channels]\n' "$out" 2>/dev/null | head -1)"
    check "$(basename "$f") at $size: a PNG ($w x $h) within the square" \
      '[ "$(identify -format %m "$out")" = PNG ] && [ "$w" -le "$size" ] && [ "$h" -le "$size" ]'
    check "$(basename "$f") at $size: alpha kept ($channels)" '[ "$channels" = srgba ]'
  done
done

# Sizes: the icon image for the size (the 256 PNG image, the 64 at 128: no
# image is enlarged), pictures scaled with their aspect, small ones as they are.
size_of() { identify -format '%w %h' "$O/$1.png"; }
#   thumbnail | expected size
sizes=(
  "menu.ico-16|16 16" "menu.ico-128|64 64" "menu.ico-256|256 256"
  "menu.cur-128|64 64" "rgb.ani-16|16 16" "rgb.ani-128|128 128"
  "program.exe-16|16 16" "program.exe-128|48 48" "saver.scr-128|48 48" "panel.cpl-128|48 48"
  "old.exe-128|32 32"
  "photo.jpg-16|16 11" "photo.jpg-128|128 84" "photo.jpg-256|227 149"
  "picture.bmp-16|16 8" "picture.bmp-256|127 64" "progressive.jpeg-128|100 75"
  "clear.gif-128|128 64" "animation.gif-256|256 256"
)
for row in "${sizes[@]}"; do
  IFS='|' read -r name want <<<"$row"
  check "$name is $want, not $(size_of "$name")" '[ "$(size_of "$name")" = "$want" ]'
done

# Colours say which image was chosen: the program's first icon has a red 16,
# a green 32 and a blue 48.
pixel() { convert "$O/$1.png" -format "%[fx:int(255*p{$2}.r)],%[fx:int(255*p{$2}.g)],%[fx:int(255*p{$2}.b)],%[fx:int(255*p{$2}.a)]" info:; }
check "program at 16 is the red image" '[ "$(pixel program.exe-16 8,8)" = "255,0,0,255" ]'
check "program at 128 is the blue image" '[ "$(pixel program.exe-128 24,24)" = "0,0,255,255" ]'
# transparency: the GIF's clear part stays clear, its square opaque blue
check "clear part of the GIF stays transparent" '[ "$(pixel clear.gif-128 100,40 | cut -d, -f4)" = 0 ]'
check "opaque part of the GIF stays opaque" '[ "$(pixel clear.gif-128 10,10)" = "0,0,255,255" ]'
# the JPEG's colours survive the scaling (against ImageMagick's own scaling)
diff=$(convert "$I/photo.jpg" -filter box -resize 128x84\! "$T/peer.png" &&
       compare -metric RMSE "$O/photo.jpg-128.png" "$T/peer.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
check "the scaled JPEG looks as ImageMagick's box scaling ($diff)" 'awk -v d="$diff" "BEGIN { exit !(d < 0.03) }"'

# Files that give no thumbnail: status 1, one line naming the file, no PNG,
# and an old file at OUT left as it was.
B="$T/bad"
mkdir -p "$B"
head -c 40 "$DATA/icons/nsis-menu.ico" > "$B/cut.ico"
printf 'MZ' > "$B/nothing.exe"
printf 'hello' > "$B/text.jpg"
: > "$B/empty.gif"
printf 'BM\1\2\3' > "$B/short.bmp"
head -c 300 "$DATA/icons/seq.ani" > "$B/cut.ani"
printf 'RIFF' > "$B/riff.cur"
cp "$DATA/jpeg/testorig.jpg" "$B/photo.txt"
cp "$DATA/jpeg/testorig.jpg" "$B/sound.wav"
cp "$DATA/jpeg/testorig.jpg" "$B/noextension"
mkfifo "$B/pipe.jpg"
mkdir "$B/folder.ico"
printf 'old' > "$B/old.png"
before=$(ls -A "$B")
for f in "$B"/* "$B/missing.ico"; do
  name=$(basename "$f")
  for out in "$B/new.png" "$B/old.png"; do
    printf 'old' > "$B/old.png"
    rm -f "$B/new.png"
    "$TOOL" thumbnail "$f" "$out" 32 2>"$T/err"; rc=$?
    check "$name: status 1, not $rc" '[ $rc -eq 1 ]'
    check "$name: one line naming the file ($(cat "$T/err"))" \
      '[ "$(wc -l < "$T/err")" -eq 1 ] && grep -qF "peekar-tool thumbnail: '"'"'$f'"'"': " "$T/err"'
  done
  check "$name: no new file" '[ ! -e "$B/new.png" ]'
  check "$name: the old file stays" '[ "$(cat "$B/old.png")" = old ]'
done
check "no temporary file left" '[ "$(ls -A "$B")" = "$before" ]'

# Usage errors: status 2, one line ending with the hint.
ico="$I/menu.ico"
usage=(
  ""
  "$ico"
  "$ico $T/u.png"
  "$ico $T/u.png 32 extra"
  "$ico $T/u.png 0"
  "$ico $T/u.png 4097"
  "$ico $T/u.png -5"
  "$ico $T/u.png 1e2"
  "$ico $T/u.png big"
  "$ico - 32"
  "--large $ico $T/u.png 32"
)
for args in "${usage[@]}"; do
  # shellcheck disable=SC2086
  "$TOOL" thumbnail $args 2>"$T/err" >"$T/stdout"; rc=$?
  check "'$args': status 2, not $rc" '[ $rc -eq 2 ]'
  check "'$args': one line with the hint" \
    '[ "$(wc -l < "$T/err")" -eq 1 ] && grep -q "^peekar-tool thumbnail: .*Try '"'"'peekar-tool --help'"'"'\.$" "$T/err"'
done
check "no file from a usage error" '[ ! -e "$T/u.png" ]'
check "the sizes' ends are taken" '"$TOOL" thumbnail "$ico" "$T/one.png" 1 && "$TOOL" thumbnail "$ico" "$T/big.png" 4096 &&
  [ "$(identify -format "%w %h" "$T/one.png")" = "1 1" ] && [ "$(identify -format "%w %h" "$T/big.png")" = "256 256" ]'

# Outputs that cannot be written: status 74 with the reason, nothing left behind.
W="$T/write"
mkdir -p "$W/locked"
"$TOOL" thumbnail "$ico" "$W/no such folder/out.png" 32 2>"$T/err"; rc=$?
check "missing folder: status 74, not $rc" '[ $rc -eq 74 ] && grep -qF "$W/no such folder/out.png" "$T/err"'
mkfifo "$W/unread.png"
"$TOOL" thumbnail "$ico" "$W/unread.png" 32 2>"$T/err"; rc=$?
check "a FIFO nobody reads: status 74, not $rc" '[ $rc -eq 74 ]'
if [ "$(id -u)" -ne 0 ]; then
  chmod a-w "$W/locked"
  "$TOOL" thumbnail "$ico" "$W/locked/out.png" 32 2>"$T/err"; rc=$?
  check "read-only folder: status 74, not $rc" '[ $rc -eq 74 ] && [ -z "$(ls -A "$W/locked")" ]'
  chmod u+w "$W/locked"
fi

# Help
check "--help lists the command" '"$TOOL" --help | grep -q "peekar-tool thumbnail IN OUT.png SIZE"'
check "thumbnail --help prints its usage" '"$TOOL" thumbnail --help | grep -q "^usage: peekar-tool thumbnail IN OUT.png SIZE$"'

exit $fail
