#!/bin/bash
# peekar-tool jpeg against djpeg on files cjpeg makes here from a
# photograph-like source (ImageMagick plasma): every sampling, grey, restart
# intervals, 16-bit quantisation tables and odd sizes decode to pictures
# close to djpeg's (PSNR bound; the colour factors and the plain sample
# repetition differ a little from djpeg's), flat mid-grey comes out exactly,
# refused kinds give their codes, and the command's arguments are checked.
set -u
TOOL=${PEEKAR_TOOL:?}
for need in cjpeg djpeg convert compare; do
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

convert -seed 3 -size 96x64 plasma:fractal -blur 0x0.5 "$WORK/src.ppm"

psnr() {  # psnr A.bmp B.bmp -> integer dB (999 for identical)
    local v
    v=$(compare -metric PSNR "$1" "$2" null: 2>&1 | awk '{print $1}')
    case "$v" in inf|0) echo 999 ;; *) awk -v x="$v" 'BEGIN { printf "%d", x }' ;; esac
}

# name | cjpeg options | size (crop of the source) | least PSNR
while IFS='|' read -r name options size bound; do
    [ -n "$name" ] || continue
    convert "$WORK/src.ppm" -crop "${size}+0+0" +repage "$WORK/in.ppm"
    # shellcheck disable=SC2086
    cjpeg $options -outfile "$WORK/$name.jpg" "$WORK/in.ppm"
    "$TOOL" jpeg "$WORK/$name.jpg" "$WORK/$name-p.bmp"
    rc=$?
    check "$name: exit $rc" test "$rc" -eq 0
    djpeg -bmp -outfile "$WORK/$name-d.bmp" "$WORK/$name.jpg"
    got=$(psnr "$WORK/$name-p.bmp" "$WORK/$name-d.bmp")
    check "$name: PSNR $got below $bound" test "$got" -ge "$bound"
    dims=$(identify -format '%wx%h' "$WORK/$name-p.bmp")
    check "$name: size $dims, not $size" test "$dims" = "$size"
done <<'EOF'
s444|-quality 90 -sample 1x1|96x64|34
s422|-quality 90 -sample 2x1|96x64|30
s420|-quality 90|96x64|30
s440|-quality 90 -sample 1x2|96x64|30
grey|-quality 90 -grayscale|96x64|34
restart-row|-quality 90 -restart 1|96x64|30
restart-3|-quality 90 -restart 3B|96x64|30
qtables16|-quality 3|96x64|24
odd-1x1|-quality 90|1x1|30
odd-17x9|-quality 90|17x9|28
odd-33x65|-quality 90 -sample 2x1|33x64|28
optimised|-quality 90 -optimize|96x64|30
EOF

# Entropy-coded data that begins with FF 00: a black top-left corner makes
# the first block's DC code and value bits start with eight 1-bits at
# quality 98 to 100. The data begins right after the scan header and the
# picture is close to djpeg's (djpeg -nosmooth repeats chroma samples as
# Peekar does).
first_data_bytes() {  # two bytes after the first SOS segment, as "FF 00"
    od -An -v -tu1 -w1 "$1" | awk '
        { b[NR] = $1 }
        END {
            for (i = 1; i < NR; i++) if (b[i] == 255 && b[i + 1] == 218) break
            at = i + 2 + b[i + 2] * 256 + b[i + 3]
            printf "%02X %02X\n", b[at], b[at + 1]
        }'
}
convert "$WORK/src.ppm" -fill black -draw "rectangle 0,0 15,15" "$WORK/black.ppm"
for quality in 98 99 100; do
    for options in "" "-restart 1" "-sample 1x1" "-sample 1x1 -restart 1"; do
        name="black-q$quality${options// /}"
        # shellcheck disable=SC2086
        cjpeg -quality "$quality" $options -outfile "$WORK/$name.jpg" "$WORK/black.ppm"
        check "$name: data begins $(first_data_bytes "$WORK/$name.jpg")" \
            test "$(first_data_bytes "$WORK/$name.jpg")" = "FF 00"
        "$TOOL" jpeg "$WORK/$name.jpg" "$WORK/$name-p.bmp"
        rc=$?
        check "$name: exit $rc" test "$rc" -eq 0
        djpeg -bmp -nosmooth -outfile "$WORK/$name-d.bmp" "$WORK/$name.jpg"
        got=$(psnr "$WORK/$name-p.bmp" "$WORK/$name-d.bmp")
        check "$name: PSNR $got not above 40" test "$got" -gt 40
    done
done

# Flat mid-grey: every sample 128 whatever the rounding, so exactly djpeg's.
convert -size 40x24 xc:'rgb(128,128,128)' "$WORK/flat.ppm"
cjpeg -quality 100 -outfile "$WORK/flat.jpg" "$WORK/flat.ppm"
"$TOOL" jpeg "$WORK/flat.jpg" "$WORK/flat-p.bmp"
djpeg -bmp -outfile "$WORK/flat-d.bmp" "$WORK/flat.jpg"
check "flat grey differs from djpeg" test "$(psnr "$WORK/flat-p.bmp" "$WORK/flat-d.bmp")" -eq 999

# Refused kinds: their codes, and no picture when no frame header was read.
while IFS='|' read -r name options code written; do
    [ -n "$name" ] || continue
    # shellcheck disable=SC2086
    cjpeg $options -outfile "$WORK/$name.jpg" "$WORK/src.ppm"
    rm -f "$WORK/$name.bmp"
    "$TOOL" jpeg "$WORK/$name.jpg" "$WORK/$name.bmp"
    rc=$?
    check "$name: exit $rc, not $code" test "$rc" -eq "$code"
    if [ "$written" = yes ]; then
        check "$name: no BMP written" test -s "$WORK/$name.bmp"
    else
        check "$name: a BMP was written" test ! -e "$WORK/$name.bmp"
    fi
done <<'EOF'
progressive|-progressive|11|no
arithmetic|-arithmetic|4|no
rgb-ids|-rgb|8|yes
EOF

# --reduce writes the 256-colour BMP: colour table after the headers.
"$TOOL" jpeg "$WORK/s420.jpg" "$WORK/reduced.bmp" --reduce
check "--reduce: exit $?" test $? -eq 0
offset=$(od -An -tu4 -j10 -N4 "$WORK/reduced.bmp" | tr -d ' ')
bits=$(od -An -tu2 -j28 -N2 "$WORK/reduced.bmp" | tr -d ' ')
check "--reduce: bfOffBits $offset" test "$offset" = 1078
check "--reduce: $bits bits" test "$bits" = 8

# Bad arguments and unreadable input: one line on stderr, non-zero status.
for args in "" "$WORK/s420.jpg" "$WORK/s420.jpg $WORK/x.bmp --bogus" "$WORK/missing.jpg $WORK/x.bmp"; do
    # shellcheck disable=SC2086
    "$TOOL" jpeg $args 2>"$WORK/err.txt" >/dev/null
    rc=$?
    check "'jpeg $args' exit $rc" test "$rc" -ne 0
    check "'jpeg $args' message" test "$(wc -l <"$WORK/err.txt")" -eq 1
done

exit $fail
