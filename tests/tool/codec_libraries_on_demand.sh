#!/bin/bash
# libpng and libjpeg are loaded only when a file needs them: decoding a
# baseline JPEG, a GIF or a BMP, a 16-colour icon save or a search loads
# neither (nor any other library but the C library), which keeps a small
# decode's start-up short; a progressive JPEG with --any loads libjpeg and a
# PNG icon image libpng. When they cannot be loaded, those files count as
# unsupported or unreadable: no crash, and the rest of the work is done.
set -u
TOOL=${PEEKAR_TOOL:?}
DATA=${PEEKAR_TEST_DATA_DIR:?}
for need in cjpeg convert; do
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
# loaded LOG: the libraries the dynamic loader mapped, one soname a line.
loaded() { sed -n 's/.*file=\([^ ]*\) \[0\];  \(needed\|dynamically loaded\) by.*/\1/p' "$1" | sort -u; }

convert -seed 3 -size 40x24 plasma:fractal "$WORK/src.ppm"
cjpeg -quality 90 -outfile "$WORK/baseline.jpg" "$WORK/src.ppm"
cjpeg -progressive -outfile "$WORK/progressive.jpg" "$WORK/src.ppm"
convert "$WORK/src.ppm" "$WORK/src.gif"
convert "$WORK/src.ppm" "BMP3:$WORK/src.bmp"

# description | arguments of the tool (OUT is the work folder)
while IFS='|' read -r what args; do
    [ -n "$what" ] || continue
    # shellcheck disable=SC2086
    LD_DEBUG=files "$TOOL" ${args//OUT/$WORK} >/dev/null 2>"$WORK/log"
    check "$what: exit $?" test $? -eq 0
    libs=$(loaded "$WORK/log" | grep -v '^libc\.so\.' | tr '\n' ' ')
    check "$what loads $libs" test -z "$libs"
done <<CASES
baseline jpeg|jpeg OUT/baseline.jpg OUT/b.bmp
baseline jpeg --any --reduce|jpeg OUT/baseline.jpg OUT/b8.bmp --any --reduce
gif|gif OUT/src.gif OUT/g.bmp
bmp|bmp OUT/src.bmp OUT/c.bmp
16-colour icon save|ico $DATA/icons/nsis-menu.ico 0 OUT/i16.ico
search|search $DATA 5
CASES

LD_DEBUG=files "$TOOL" jpeg "$WORK/progressive.jpg" "$WORK/p.bmp" --any 2>"$WORK/log"
check "progressive --any: exit $?" test $? -eq 0
jpeg_lib=$(loaded "$WORK/log" | grep '^libjpeg')
check "progressive --any loads libjpeg" test -n "$jpeg_lib"
LD_DEBUG=files "$TOOL" ico "$DATA/icons/nsis-menu.ico" 0 "$WORK/full.ico" --full 2>"$WORK/log"
check "full-colour save: exit $?" test $? -eq 0
png_lib=$(loaded "$WORK/log" | grep '^libpng')
check "a PNG icon image loads libpng" test -n "$png_lib"

# Libraries that cannot be loaded: empty files found first under their sonames.
if [ -n "$jpeg_lib" ] && [ -n "$png_lib" ]; then
    mkdir "$WORK/broken"
    : >"$WORK/broken/$jpeg_lib"
    : >"$WORK/broken/$png_lib"
    LD_LIBRARY_PATH="$WORK/broken" "$TOOL" jpeg "$WORK/progressive.jpg" "$WORK/np.bmp" --any
    check "progressive --any without libjpeg: exit $?, not 11 (type not supported)" test $? -eq 11
    check "progressive --any without libjpeg: no BMP" test ! -e "$WORK/np.bmp"
    LD_LIBRARY_PATH="$WORK/broken" "$TOOL" jpeg "$WORK/baseline.jpg" "$WORK/nb.bmp" --any
    check "baseline --any without libjpeg: exit $?" test $? -eq 0
    check "baseline --any without libjpeg: the same BMP" cmp -s "$WORK/b.bmp" "$WORK/nb.bmp"
    LD_LIBRARY_PATH="$WORK/broken" "$TOOL" ico "$DATA/icons/nsis-menu.ico" 0 "$WORK/np.ico" --full
    check "full-colour save without libpng: exit $?" test $? -eq 0
    if command -v icotool >/dev/null; then
        sizes=$(icotool -l "$WORK/np.ico" |
            sed 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/' | tr '\n' ' ')
        check "full-colour save without libpng: every image but the PNG one, not $sizes" \
            test "$sizes" = "32x32 24x24 16x16 64x64 48x48 "
    fi
fi
exit $fail
