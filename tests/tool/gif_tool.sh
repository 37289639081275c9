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

# A 13-byte file is too short: result 1, no frames, exit 0.
head -c 13 "$data/sdl-rgbrgb.gif" >"$work/short.gif"
check "short file" "result 1 frames 0" "$("$tool" gif "$work/short.gif" "$work/short")"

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

# Each frame shows the pixels ImageMagick decodes for it.
if command -v convert >/dev/null 2>&1; then
    for f in sdl-rgbrgb.gif peterdn-static-nontransparent.gif wuffs-animated-red-blue.gif; do
        rm -f "$work"/f-*.bmp
        "$tool" gif "$data/$f" "$work/f" >/dev/null
        for bmp in "$work"/f-*.bmp; do
            i=${bmp##*-}
            i=${i%.bmp}
            ours=$(convert "$bmp" -depth 8 rgb:- | md5sum)
            theirs=$(convert "$data/$f[$i]" -depth 8 rgb:- | md5sum)
            check "$f frame $i pixels" "$theirs" "$ours"
        done
    done
else
    echo "convert is missing: pixel comparison skipped"
fi

exit $fail
