#!/bin/bash
# peekar-tool jpeg --orient: a photo whose EXIF Orientation tag is 1 to 8
# comes out turned and mirrored as the tag says (its four corners, coloured
# red, green, blue and white as stored, land where they should and the sides
# swap for 5 to 8), through our decoder and libjpeg (--any), in 24 bits and
# reduced; without --orient the rows stay as stored; a damaged EXIF block
# changes nothing. The EXIF photos of the shared corpus match ImageMagick's
# -auto-orient.
set -u
TOOL=${PEEKAR_TOOL:?}
command -v cjpeg >/dev/null && command -v python3 >/dev/null ||
    { echo "skip: cjpeg and python3 are needed"; exit 77; }
W=$(mktemp -d "${TMPDIR:-/tmp}/peekar-jpeg-orient.XXXXXX")
trap 'rm -rf "$W"' EXIT
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

# 32 x 16, quadrants red (top left), green (top right), blue (bottom left),
# white (bottom right).
python3 - "$W/quad.ppm" <<'PY'
import sys
w, h = 32, 16
rows = []
for y in range(h):
    for x in range(w):
        top, left = y < h // 2, x < w // 2
        rows.append({(True, True): b"\xff\0\0", (True, False): b"\0\xff\0",
                     (False, True): b"\0\0\xff", (False, False): b"\xff\xff\xff"}[(top, left)])
open(sys.argv[1], "wb").write(b"P6\n%d %d\n255\n" % (w, h) + b"".join(rows))
PY
cjpeg -quality 100 -outfile "$W/plain.jpg" "$W/quad.ppm"
cjpeg -quality 100 -progressive -outfile "$W/plain-progressive.jpg" "$W/quad.ppm"

# with_exif IN OUT ORIENTATION [damage]: IN with an EXIF block right after
# its start marker (big-endian TIFF, the tag second in its IFD). damage:
# "magic" (not 42), "cut" (the block ends inside the entry), "type" (a LONG).
with_exif() {
    python3 - "$@" <<'PY'
import struct, sys
src, dst, value = sys.argv[1], sys.argv[2], int(sys.argv[3])
damage = sys.argv[4] if len(sys.argv) > 4 else ""
kind = 4 if damage == "type" else 3
ifd = struct.pack(">H", 2) + struct.pack(">HHIHH", 0x010F, 2, 4, 0, 0) + struct.pack(">HHIHH", 0x0112, kind, 1, value, 0) + struct.pack(">I", 0)
tiff = b"MM" + struct.pack(">H", 43 if damage == "magic" else 42) + struct.pack(">I", 8) + ifd
if damage == "cut":
    tiff = tiff[:24]
body = b"Exif\0\0" + tiff
data = open(src, "rb").read()
open(dst, "wb").write(data[:2] + b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body + data[2:])
PY
}

# corners BMP: "W H TL TR BL BR", each corner the nearest of R G B W.
corners() {
    python3 - "$1" <<'PY'
import struct, sys
d = open(sys.argv[1], "rb").read()
off = struct.unpack_from("<I", d, 10)[0]
w, h = struct.unpack_from("<ii", d, 18)
bits = struct.unpack_from("<H", d, 28)[0]
stride = (w * bits // 8 + 3) & ~3
table = d[54:off]
def pixel(x, y):  # y from the top; rows stored bottom-up
    at = off + (h - 1 - y) * stride + x * bits // 8
    if bits == 8:
        i = d[at] * 4
        b, g, r = table[i], table[i + 1], table[i + 2]
    else:
        b, g, r = d[at], d[at + 1], d[at + 2]
    names = {"R": (255, 0, 0), "G": (0, 255, 0), "B": (0, 0, 255), "W": (255, 255, 255)}
    return min(names, key=lambda n: sum((a - c) ** 2 for a, c in zip(names[n], (r, g, b))))
print(w, h, pixel(1, 1), pixel(w - 2, 1), pixel(1, h - 2), pixel(w - 2, h - 2))
PY
}

#   orientation | width height TL TR BL BR of the upright picture
expected=(
    "1|32 16 R G B W"
    "2|32 16 G R W B"
    "3|32 16 W B G R"
    "4|32 16 B W R G"
    "5|16 32 R B G W"
    "6|16 32 B R W G"
    "7|16 32 W G B R"
    "8|16 32 G W R B"
)
for variant in plain plain-progressive; do
    options=""
    [ "$variant" = plain-progressive ] && options="--any"
    for row in "${expected[@]}"; do
        IFS='|' read -r orientation want <<<"$row"
        with_exif "$W/$variant.jpg" "$W/o$orientation.jpg" "$orientation"
        for reduce in "" --reduce; do
            what="$variant $orientation ${reduce:-24-bit}"
            # shellcheck disable=SC2086
            "$TOOL" jpeg "$W/o$orientation.jpg" "$W/up.bmp" --orient $options $reduce; rc=$?
            check "$what: exit $rc" '[ $rc -eq 0 ]'
            check "$what: $(corners "$W/up.bmp"), not $want" '[ "$(corners "$W/up.bmp")" = "$want" ]'
            [ -z "$reduce" ] || continue
            # shellcheck disable=SC2086
            "$TOOL" jpeg "$W/o$orientation.jpg" "$W/stored.bmp" $options
            check "$what: without --orient the rows as stored" '[ "$(corners "$W/stored.bmp")" = "32 16 R G B W" ]'
        done
    done
    # A damaged block changes nothing: the same file as without any block.
    # shellcheck disable=SC2086
    "$TOOL" jpeg "$W/$variant.jpg" "$W/none.bmp" --orient $options
    for damage in magic cut type; do
        with_exif "$W/$variant.jpg" "$W/damaged.jpg" 6 "$damage"
        # shellcheck disable=SC2086
        "$TOOL" jpeg "$W/damaged.jpg" "$W/damaged.bmp" --orient $options; rc=$?
        check "$variant, $damage EXIF block: exit $rc" '[ $rc -eq 0 ]'
        check "$variant, $damage EXIF block: the rows as stored" 'cmp -s "$W/damaged.bmp" "$W/none.bmp"'
    done
done

# --orient with a tag of 1, or none, writes the very bytes of the plain command.
with_exif "$W/plain.jpg" "$W/one.jpg" 1
"$TOOL" jpeg "$W/one.jpg" "$W/a.bmp" --orient
"$TOOL" jpeg "$W/one.jpg" "$W/b.bmp"
check "orientation 1: the same bytes as without --orient" 'cmp -s "$W/a.bmp" "$W/b.bmp"'

# A file that cannot be written still fails with 74 when turned.
with_exif "$W/plain.jpg" "$W/six.jpg" 6
"$TOOL" jpeg "$W/six.jpg" "$W/no such folder/x.bmp" --orient 2>"$W/err"; rc=$?
check "turned picture to a missing folder: exit 74, not $rc" '[ $rc -eq 74 ]'

# Every camera and test photo of the shared corpus that carries an EXIF
# block comes out as ImageMagick's -auto-orient turns it: the same sides and
# nearly the same pixels (the decoders' rounding differs a little; a wrong
# turn or mirror is far off).
CORPUS=${PEEKAR_CORPUS_DIR:-}
if [ -z "$CORPUS" ] || [ ! -d "$CORPUS/jpeg" ]; then
    echo "shared corpus absent: the EXIF photos of the corpus are not checked"
elif command -v convert >/dev/null && command -v compare >/dev/null; then
    n=0
    while IFS= read -r -d '' f; do
        grep -qaF 'Exif' "$f" || continue
        n=$((n + 1))
        "$TOOL" jpeg "$f" "$W/c.bmp" --any --orient 2>"$W/err"; rc=$?
        check "$f: exit $rc" '[ $rc -eq 0 ]'
        convert "$f" -auto-orient "$W/peer.ppm" 2>"$W/err"
        sides=$(identify -format '%w %h' "$W/c.bmp"); peer=$(identify -format '%w %h' "$W/peer.ppm")
        check "$f: $sides, ImageMagick $peer" '[ "$sides" = "$peer" ]'
        e=$(compare -metric RMSE "$W/c.bmp" "$W/peer.ppm" "$W/diff.png" 2>&1 | sed 's/.*(\(.*\))/\1/')
        check "$f: RMSE $e against ImageMagick" 'awk -v e="$e" "BEGIN { exit !(e < 0.05) }"'
    done < <(find "$CORPUS/jpeg" -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) -print0)
    check "the corpus holds EXIF photos ($n)" '[ "$n" -gt 0 ]'
fi

exit $fail
