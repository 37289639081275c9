#!/bin/bash
# Every peekar-tool command refuses a FIFO at once (nobody ever writes to
# it; a reader that waited for a writer would hang here), and every command
# that writes a file either writes it whole or fails with a message, a
# non-zero status, the old file as it was and no other file left behind.
# The file-size limit of the shell (ulimit -f) makes the writes fail.
set -u
T=${PEEKAR_TOOL:?}
D=${PEEKAR_TEST_DATA_DIR:?}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

mkfifo "$tmp/x.jpg" "$tmp/x.gif" "$tmp/x.bmp" "$tmp/x.ico" "$tmp/x.ani"
refuses() {  # DESCRIPTION COMMAND...
    local what=$1; shift
    timeout 20 "$@" >/dev/null 2>"$tmp/err"; local got=$?
    [ "$got" = 124 ] && { bad "$what waited on the FIFO"; return; }
    [ "$got" != 0 ] || bad "$what: exit 0 on a FIFO"
    [ "$(wc -l <"$tmp/err")" = 1 ] || { bad "$what: expected one message line"; cat "$tmp/err"; }
}
refuses "jpeg" "$T" jpeg "$tmp/x.jpg" "$tmp/out.bmp"
refuses "bmp" "$T" bmp "$tmp/x.bmp" "$tmp/out.bmp"
refuses "gif" "$T" gif "$tmp/x.gif" "$tmp/frame"
refuses "icons" "$T" icons "$tmp/x.ico"
refuses "ico" "$T" ico "$tmp/x.ico" 0 "$tmp/out.ico"
refuses "frame" "$T" frame "$tmp/x.ani" 0 "$tmp/out.ico"
ls "$tmp" | grep -q '^out\|^frame' && bad "a refused input left an output file"

# Inputs whose outputs are larger than 1 KiB (the limit below) but for the
# icons, which are 766 bytes: those get a limit of 0.
work="$tmp/work"
mkdir "$work"
cjpeg -quality 90 "$D/bmp/rgb24.bmp" >"$work/in.jpg" || bad "cjpeg failed"
writes_whole_or_not() {  # LIMIT-KB DESCRIPTION OUTPUT COMMAND...
    local limit=$1 what=$2 out=$3; shift 3
    printf 'the old file' >"$out"
    # The message comes through a pipe: a file would fall under the limit too.
    local err got
    err=$( (ulimit -f "$limit"; exec "$@" 2>&1 >/dev/null) ); got=$?
    [ "$got" != 0 ] || bad "$what: exit 0 although the write failed"
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && [ -n "$err" ] ||
        bad "$what: expected one message line, got '$err'"
    [ "$(cat "$out")" = "the old file" ] || bad "$what: the old file was changed"
    rm -f "$out"
    local left
    left=$(ls -A "$work" | grep -v '^in\.jpg$')
    [ -z "$left" ] || bad "$what: left $left behind"
}
writes_whole_or_not 1 "jpeg" "$work/out.bmp" "$T" jpeg "$work/in.jpg" "$work/out.bmp"
writes_whole_or_not 1 "jpeg --reduce" "$work/out.bmp" "$T" jpeg "$work/in.jpg" "$work/out.bmp" --reduce
writes_whole_or_not 1 "bmp" "$work/out.bmp" "$T" bmp "$D/bmp/rgb24.bmp" "$work/out.bmp"
writes_whole_or_not 0 "gif" "$work/frame-0.bmp" "$T" gif "$D/gif/sdl-rgbrgb.gif" "$work/frame"
writes_whole_or_not 0 "ico" "$work/out.ico" "$T" ico "$D/icons/invert.ico" 0 "$work/out.ico"
writes_whole_or_not 0 "frame" "$work/out.ico" "$T" frame "$D/icons/seq.ani" 0 "$work/out.ico"

# An output path that is a symbolic link is replaced by the new file; the
# file the link pointed to is never written through it.
printf 'keep me' >"$tmp/pointed"
ln -s "$tmp/pointed" "$work/link.bmp"
"$T" jpeg "$work/in.jpg" "$work/link.bmp" || bad "jpeg over a link exited $?"
[ "$(cat "$tmp/pointed")" = "keep me" ] || bad "jpeg wrote through a link"
[ -L "$work/link.bmp" ] && bad "the link at the output was kept"
[ "$(head -c 2 "$work/link.bmp")" = BM ] || bad "the output over a link is not a BMP"
exit $fail
