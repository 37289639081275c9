#!/bin/bash
# peekar-tool ico and frame: 766-byte 32 x 32 16-colour files that icotool
# reads back, and with --full full-colour files of every image the icon or
# frame offers; the step past a cursor's last one gives exit 1 and no file;
# bad arguments and unreadable files fail with one message line.
set -u
fail=0
T="$PEEKAR_TOOL"
D="$PEEKAR_TEST_DATA_DIR/icons"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
expect() {  # STATUS DESCRIPTION -- COMMAND...
    local want=$1 what=$2; shift 3
    "$@" 2>"$tmp/err"; local got=$?
    if [ "$got" != "$want" ]; then echo "FAIL: $what: exit $got, expected $want"; fail=1; fi
    if [ "$want" != 0 ] && [ "$(wc -l <"$tmp/err")" != 1 ]; then
        echo "FAIL: $what: expected one message line"; cat "$tmp/err"; fail=1
    fi
}
expect 0 "ico of a program's second icon" -- "$T" ico "$D/groups-pe32.exe" 1 "$tmp/a.ico"
expect 0 "ico of an .ico file" -- "$T" ico "$D/invert.ico" 0 "$tmp/b.ico"
expect 0 "frame 4 of a cursor with a sequence" -- "$T" frame "$D/seq.ani" 4 "$tmp/f4.ico"
expect 0 "frame 0 of a still icon" -- "$T" frame "$D/invert.ico" 0 "$tmp/s0.ico"
for f in a b f4 s0; do
    [ "$(stat -c %s "$tmp/$f.ico")" = 766 ] || { echo "FAIL: $f.ico is not 766 bytes"; fail=1; }
    if command -v icotool >/dev/null; then
        l=$(icotool -l "$tmp/$f.ico" 2>&1)
        [ "$l" = "--icon --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16" ] ||
            { echo "FAIL: icotool reads $f.ico as: $l"; fail=1; }
    fi
done
# --full: every size once, 32 bits each, in the source's directory order.
listing() {  # ICO -> "WxH WxH ..." of its images, failing unless all are 32-bit
    icotool -l "$1" | awk '{ split($3, w, "="); split($4, h, "="); split($5, d, "=");
        if (d[2] != 32) bad = 1; printf "%s%sx%s", (NR > 1 ? " " : ""), w[2], h[2] }
        END { exit bad }'
}
full_case() {  # EXPECTED-SIZES DESCRIPTION -- COMMAND...
    local want=$1 what=$2; shift 2
    expect 0 "$what" "$@"
    local out="${*: -2:1}"
    if command -v icotool >/dev/null; then
        local got
        got=$(listing "$out") || { echo "FAIL: $what: an image is not 32-bit"; fail=1; }
        [ "$got" = "$want" ] || { echo "FAIL: $what: images $got, expected $want"; fail=1; }
    fi
}
full_case "32x32 24x24 16x16 256x256 64x64 48x48" "ico --full of a seven-image icon" -- \
    "$T" ico "$D/nsis-menu.ico" 0 "$tmp/menu.ico" --full
full_case "16x16 32x32 48x48" "ico --full of a program's group" -- \
    "$T" ico "$D/groups-pe32.exe" 0 "$tmp/group.ico" --full
full_case "32x32" "ico --full, option first" -- "$T" ico --full "$D/groups-pe32.exe" 2 "$tmp/id5.ico" --full
full_case "256x256" "frame --full of a PNG cursor" -- "$T" frame "$D/sdl-rgbrgb.ani" 2 "$tmp/f2.ico" --full
full_case "32x32" "frame --full of a still icon" -- "$T" frame "$D/invert.ico" 0 "$tmp/i0.ico" --full
expect 1 "frame --full past the last step" -- "$T" frame "$D/seq.ani" 5 "$tmp/f5full.ico" --full
[ -e "$tmp/f5full.ico" ] && { echo "FAIL: a missing step wrote a full-colour file"; fail=1; }
expect 2 "ico with an unknown option" -- "$T" ico "$D/invert.ico" 0 "$tmp/x.ico" --fuller
expect 1 "frame past the last step" -- "$T" frame "$D/seq.ani" 5 "$tmp/f5.ico"
expect 1 "frame 1 of a still icon" -- "$T" frame "$D/invert.ico" 1 "$tmp/s1.ico"
[ -e "$tmp/f5.ico" ] || [ -e "$tmp/s1.ico" ] && { echo "FAIL: a missing step wrote a file"; fail=1; }
expect 1 "ico index past the last icon" -- "$T" ico "$D/groups-pe32.exe" 4 "$tmp/c.ico"
expect 1 "ico of a file without icons" -- "$T" ico "$D/README.md" 0 "$tmp/d.ico"
expect 1 "ico of a missing file" -- "$T" ico "$tmp/missing.exe" 0 "$tmp/e.ico"
expect 1 "frame of a missing file" -- "$T" frame "$tmp/missing.ani" 0 "$tmp/e.ico"
expect 2 "ico with a bad index" -- "$T" ico "$D/groups-pe32.exe" -1 "$tmp/c.ico"
expect 2 "ico with a non-numeric index" -- "$T" ico "$D/groups-pe32.exe" 1x "$tmp/c.ico"
expect 2 "frame with too few arguments" -- "$T" frame "$D/seq.ani" 0
expect 74 "ico into a missing folder" -- "$T" ico "$D/invert.ico" 0 "$tmp/no/such.ico"
exit $fail
