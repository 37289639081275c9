#!/bin/bash
# peekar-tool jpeg --any takes the viewer's path: files our decoder refuses
# (progressive, arithmetic, non-interleaved, Adobe RGB and CMYK) give a BMP
# with exactly djpeg's pixels and exit 0, while the default keeps our
# decoder's result codes; a baseline file gives the same BMP bytes either
# way; damaged files end with a result, never a crash.
set -u
TOOL=${PEEKAR_TOOL:?}
DATA=${PEEKAR_TEST_DATA_DIR:?}
for need in cjpeg djpeg convert; do
    command -v "$need" >/dev/null || { echo "skip: $need is not installed"; exit 77; }
done
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail=0
check() {  # check DESCRIPTION CONDITION...
    local what=$1
    shift
    if "$@"; then :; else echo "FAIL: $what"; fail=1; fi
}

convert -seed 5 -size 53x37 plasma:fractal "$WORK/src.ppm"
printf '0;\n1;\n2;\n' >"$WORK/scans.txt"

# name | cjpeg options | our decoder's own result (-: it depends on the data)
while IFS='|' read -r name options own; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086
    cjpeg $options -outfile "$WORK/$name.jpg" "$WORK/src.ppm"
    if [ "$own" != - ]; then
        "$TOOL" jpeg "$WORK/$name.jpg" "$WORK/$name-own.bmp"
        rc=$?
        check "$name: default exit $rc, not $own" test "$rc" -eq "$own"
    fi
    "$TOOL" jpeg "$WORK/$name.jpg" "$WORK/$name.bmp" --any
    rc=$?
    check "$name: --any exit $rc" test "$rc" -eq 0
    djpeg -ppm -outfile "$WORK/$name-d.ppm" "$WORK/$name.jpg"
    convert "$WORK/$name.bmp" -depth 8 "ppm:$WORK/$name-p.ppm"
    convert "$WORK/$name-d.ppm" -depth 8 "ppm:$WORK/$name-d2.ppm"
    check "$name: pixels differ from djpeg's" cmp -s "$WORK/$name-p.ppm" "$WORK/$name-d2.ppm"
done <<EOF
progressive|-progressive|11
progressive-grey|-progressive -grayscale|11
arithmetic|-arithmetic|-
arithmetic-progressive|-arithmetic -progressive|-
non-interleaved|-scans $WORK/scans.txt|4
rgb|-rgb|8
EOF

# Adobe CMYK and YCCK: djpeg's colours.
for name in 32x32x8_cmyk_interleaved testorig-cmyk-adobe-imagemagick; do
    "$TOOL" jpeg "$DATA/jpeg/$name.jpg" "$WORK/$name.bmp" --any
    check "$name: --any exit $?" test $? -eq 0
    djpeg -ppm -outfile "$WORK/$name-d.ppm" "$DATA/jpeg/$name.jpg"
    convert "$WORK/$name.bmp" -depth 8 "ppm:$WORK/$name-p.ppm"
    convert "$WORK/$name-d.ppm" -depth 8 "ppm:$WORK/$name-d2.ppm"
    check "$name: colours differ from djpeg's" cmp -s "$WORK/$name-p.ppm" "$WORK/$name-d2.ppm"
done

# Baseline files: the same BMP bytes with and without --any, reduced or not.
cjpeg -quality 85 -outfile "$WORK/baseline.jpg" "$WORK/src.ppm"
for f in "$WORK/baseline.jpg" "$DATA/jpeg/testorig.jpg" "$DATA/jpeg/truncated-half-scan.jpg"; do
    for reduce in "" --reduce; do
        "$TOOL" jpeg "$f" "$WORK/own.bmp" $reduce
        own=$?
        "$TOOL" jpeg "$f" "$WORK/any.bmp" $reduce --any
        any=$?
        check "$(basename "$f") $reduce: exit $own and $any" test "$own" -eq "$any"
        check "$(basename "$f") $reduce: BMP bytes differ" cmp -s "$WORK/own.bmp" "$WORK/any.bmp"
    done
done

# --reduce through libjpeg: a 256-colour BMP.
"$TOOL" jpeg "$WORK/progressive.jpg" "$WORK/reduced.bmp" --reduce --any
check "--reduce --any: exit $?" test $? -eq 0
bits=$(od -An -tu2 -j28 -N2 "$WORK/reduced.bmp" | tr -d ' ')
check "--reduce --any: $bits bits" test "$bits" = 8

# Truncated progressive files: a picture or a result, never a crash (a
# status of 128 and more is a signal), and no BMP without a picture.
size=$(stat -c %s "$WORK/progressive.jpg")
for cut in 0 2 20 100 $((size / 4)) $((size / 2)) $((size - 2)); do
    head -c "$cut" "$WORK/progressive.jpg" >"$WORK/cut.jpg"
    rm -f "$WORK/cut.bmp"
    "$TOOL" jpeg "$WORK/cut.jpg" "$WORK/cut.bmp" --any 2>/dev/null
    rc=$?
    check "cut at $cut: status $rc" test "$rc" -lt 64
    if [ "$rc" -eq 0 ]; then
        check "cut at $cut: no BMP for the picture" test -s "$WORK/cut.bmp"
    fi
done

exit $fail
