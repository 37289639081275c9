#!/bin/bash
# peekar-tool gif: argument errors, the per-frame report, and the BMP files
# it writes, checked against ImageMagick's decoding of the same frames.
set -u
tool=${PEEKAR_TOOL:?}
data=${PEEKAR_TEST_DATA_DIR:?}/gif
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
check() {  # check WHAT EXPECTED ACTUAL
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1"
        echo "  expected: $2"
        echo "  actual:   $3"
        fail=1
    fi
}

# Bad arguments, a missing file and a folder: one line on stderr, non-zero status.
for args in "" "$data/sdl-rgbrgb.gif" "$work/missing.gif $work/x" "$work $work/x"; do
    # shellcheck disable=SC2086
    "$tool" gif $args >"$work/out" 2>"$work/err"
    status=$?
    check "status for 'gif $args' is non-zero" 1 "$([ $status -ne 0 ] && echo 1 || echo 0)"
    check "one stderr line for 'gif $args'" 1 "$(wc -l <"$work/err")"
    check "no stdout for 'gif $args'" "" "$(cat "$work/out")"
done

# The exit status is the decoder's result code: 1 for a file too short
# (13 bytes), 3 for a version other than 87a and 89a, 0 for a good file.
head -c 13 "$data/sdl-rgbrgb.gif" >"$work/short.gif"
{ printf 'GIF88a'; tail -c +7 "$data/sdl-rgbrgb.gif"; } >"$work/v88.gif"
cp "$data/sdl-rgbrgb.gif" "$work/good.gif"
for c in "short.gif|result 1 frames 0|1" "v88.gif|result 3 frames 0|3" "good.gif|result 0 frames 6|0"; do
    IFS='|' read -r name line code <<<"$c"
    "$tool" gif "$work/$name" "$work/status" >"$work/out"
    status=$?
    check "$name result line" "$line" "$(tail -1 "$work/out")"
    check "$name exit status" "$code" "$status"
done

# A frame far over the memory budget (65535 x 65535) before a 1 x 1 one: it
# is counted with its rectangle, marked, and gets no file; the result and
# the exit status say "no memory".
{
    printf 'GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff'
    printf '\x2c\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x00'
    printf '\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00\x3b'
} >"$work/huge.gif"
expected="frame 0 rect 0 0 65535 65535 delay 0 no bitmap
frame 1 rect 0 0 1 1 delay 0
result 2 frames 2"
check "frame over the budget" "$expected" "$("$tool" gif "$work/huge.gif" "$work/huge")"
"$tool" gif "$work/huge.gif" "$work/huge" >/dev/null
check "frame over the budget: exit status" 2 $?
check "frame over the budget: files" "huge-1.bmp" "$(cd "$work" && ls huge-*.bmp)"

# Rectangles and delays of an animation with sub-rectangle frames.
expected="frame 0 rect 0 0 100 100 delay 100
frame 1 rect 10 10 40 40 delay 100
frame 2 rect 30 30 70 70 delay 100
frame 3 rect 60 60 90 90 delay 100
result 0 frames 4"
check "interlaced animation report" "$expected" \
    "$("$tool" gif "$data/peterdn-animated-loop-interlaced.gif" "$work/il")"
check "one BMP per frame" 4 "$(ls "$work"/il-*.bmp | wc -l)"

# An image cut off inside its data still gives its frame.
check "truncated image" "result 0 frames 1" \
    "$("$tool" gif "$data/wuffs-hippopotamus-interlaced-truncated.gif" "$work/tr" | tail -1)"
check "truncated image written" 1 "$(ls "$work"/tr-*.bmp | wc -l)"

# The BMP files: file header then an 8-bit PackedDib with 256 table entries.
"$tool" gif "$data/sdl-rgbrgb.gif" "$work/rgb" >/dev/null
check "BMP signature and pixel offset" "424d 1078" \
    "$(od -An -tx1 -N2 "$work/rgb-0.bmp" | tr -d ' ')$(printf ' %d' "$(od -An -tu4 -j10 -N4 "$work/rgb-0.bmp")")"
check "BMP file size field" "$(stat -c %s "$work/rgb-0.bmp")" "$(od -An -tu4 -j2 -N4 "$work/rgb-0.bmp" | tr -d ' ')"

# Each frame shows the pixels ImageMagick decodes for it, interlaced ones
# too: rows stored in the four passes' order must land on their own rows.
# The made interlaced picture has 37 rows (every pass ends on a partial
# group) and a gradient, so any row out of place changes the pixels.
if command -v convert >/dev/null 2>&1; then
    convert -size 23x37 gradient:red-blue -colors 64 -interlace GIF "$work/made-interlaced.gif"
    cp "$data"/*.gif "$work/"
    check "the made picture is interlaced" GIF "$(identify -format '%[interlace]' "$work/made-interlaced.gif")"
    for f in sdl-rgbrgb.gif peterdn-static-nontransparent.gif wuffs-animated-red-blue.gif \
        peterdn-animated-loop-interlaced.gif wuffs-small-frame-interlaced.gif made-interlaced.gif; do
        rm -f "$work"/f-*.bmp
        "$tool" gif "$work/$f" "$work/f" >/dev/null
        for bmp in "$work"/f-*.bmp; do
            i=${bmp##*-}
            i=${i%.bmp}
            ours=$(convert "$bmp" -depth 8 rgb:- | md5sum)
            theirs=$(convert "$work/$f[$i]" -depth 8 rgb:- | md5sum)
            check "$f frame $i pixels" "$theirs" "$ours"
        done
    done
else
    echo "convert is missing: pixel comparison skipped"
fi

exit $fail
