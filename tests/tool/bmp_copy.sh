#!/bin/bash
# peekar-tool bmp: the unreduced copy is the input with its real length in
# bfSize; --reduce gives an 8-bit file ImageMagick reads as the same size
# and close to the original; unreadable input, unwritable output and bad
# arguments fail with one line on stderr.
set -u
TOOL=${PEEKAR_TOOL:?}
DATA=${PEEKAR_TEST_DATA_DIR:?}/bmp
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

"$TOOL" bmp "$DATA/rgb24.bmp" "$tmp/copy.bmp" || bad "plain copy exited $?"
cmp -s "$DATA/rgb24.bmp" "$tmp/copy.bmp" || bad "plain copy differs from its input"

"$TOOL" bmp "$DATA/pal4rle.bmp" "$tmp/rle.bmp" --reduce || bad "RLE copy exited $?"
cmp -s "$DATA/pal4rle.bmp" "$tmp/rle.bmp" || bad "--reduce changed a 4-bit picture"

"$TOOL" bmp "$DATA/rgb24.bmp" "$tmp/reduced.bmp" --reduce || bad "reduced copy exited $?"
size=$(stat -c %s "$tmp/reduced.bmp")
[ "$size" = $((1078 + 128 * 64)) ] || bad "reduced copy has $size bytes"
if command -v identify >/dev/null && command -v compare >/dev/null; then
    got=$(identify -format '%w %h %[bit-depth] %[type]' "$tmp/reduced.bmp" 2>/dev/null)
    case "$got" in
        "127 64 8 Palette"*) ;;
        *) bad "ImageMagick reads the reduced copy as '$got'" ;;
    esac
    # 236 picture colours of 5 bits each: about 0.08 for this gradient picture;
    # a wrong index or swapped channels gives several times that.
    err=$(compare -metric RMSE "$DATA/rgb24.bmp" "$tmp/reduced.bmp" null: 2>&1 | sed 's/.*(\(.*\))/\1/')
    awk -v e="$err" 'BEGIN { exit !(e < 0.1) }' || bad "reduced copy too far from the original (RMSE $err)"
else
    echo "ImageMagick not installed: peer checks skipped"
fi

printf 'not a bitmap' > "$tmp/text.bmp"
check_error() {  # description, command...
    local what=$1; shift
    local err
    if err=$("$@" 2>&1 >/dev/null); then bad "$what succeeded"; return; fi
    [ -n "$err" ] && [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || bad "$what: expected one line, got '$err'"
}
check_error "text input" "$TOOL" bmp "$tmp/text.bmp" "$tmp/out.bmp"
[ -e "$tmp/out.bmp" ] && bad "text input wrote a copy"
check_error "missing input" "$TOOL" bmp "$tmp/missing.bmp" "$tmp/out.bmp"
check_error "unwritable output" "$TOOL" bmp "$DATA/rgb24.bmp" "$tmp/no/such/dir/out.bmp"
check_error "no arguments" "$TOOL" bmp
check_error "one argument" "$TOOL" bmp "$DATA/rgb24.bmp"
check_error "unknown option" "$TOOL" bmp "$DATA/rgb24.bmp" "$tmp/out.bmp" --fast
exit $fail
