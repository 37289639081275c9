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
writes_whole_or_not 0 "ico --full" "$work/out.ico" "$T" ico "$D/icons/nsis-menu.ico" 0 "$work/out.ico" --full
writes_whole_or_not 0 "frame --full" "$work/out.ico" "$T" frame "$D/icons/sdl-rgbrgb.ani" 1 "$work/out.ico" --full

# An output path that is a symbolic link is followed: the file it points to
# is replaced whole and the link stays.
printf 'old' >"$tmp/pointed"
ln -s "$tmp/pointed" "$work/link.bmp"
"$T" jpeg "$work/in.jpg" "$work/link.bmp" || bad "jpeg over a link exited $?"
[ -L "$work/link.bmp" ] || bad "the link at the output was replaced"
[ "$(head -c 2 "$tmp/pointed")" = BM ] || bad "the file the link points to is not the new BMP"
rm -f "$work/link.bmp"

# Outputs that are not regular files are never renamed over. A FIFO without
# a reader, a socket and a write-protected file (for an unprivileged user)
# are refused with status 74 and one line; a character device of our own
# like /dev/null (root only) and a FIFO with a reader are written into.
nodes="$tmp/nodes"
mkdir "$nodes"
chmod 755 "$tmp" "$work"  # the unprivileged user below reads the inputs
chmod 777 "$nodes"
mkfifo "$nodes/fifo"
python3 -c 'import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$nodes/socket"
kind_of() { stat -c %F "$1"; }
refused() {  # WHAT PATH COMMAND...
    local what=$1 path=$2; shift 2
    local before; before=$(kind_of "$path")
    local err got
    err=$(timeout 20 "$@" 2>&1 >/dev/null); got=$?
    [ "$got" = 74 ] || bad "$what: status $got, not 74"
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && grep -qF "'$path'" <<<"$err" ||
        bad "$what: expected one line naming the file, got '$err'"
    [ "$(kind_of "$path")" = "$before" ] || bad "$what: the $before became a $(kind_of "$path")"
}
refused "jpeg into a FIFO nobody reads" "$nodes/fifo" "$T" jpeg "$work/in.jpg" "$nodes/fifo"
refused "bmp into a FIFO nobody reads" "$nodes/fifo" "$T" bmp "$D/bmp/rgb24.bmp" "$nodes/fifo"
refused "ico into a socket" "$nodes/socket" "$T" ico "$D/icons/invert.ico" 0 "$nodes/socket"
printf 'protected' >"$nodes/protected.bmp"
chmod 444 "$nodes/protected.bmp"
if [ "$(id -u)" = 0 ]; then
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown 0:0 "$nodes/protected.bmp"
else
    as_nobody=()
fi
refused "jpeg over a write-protected file" "$nodes/protected.bmp" \
    "${as_nobody[@]}" "$T" jpeg "$work/in.jpg" "$nodes/protected.bmp"
refused "frame over a write-protected file" "$nodes/protected.bmp" \
    "${as_nobody[@]}" "$T" frame "$D/icons/seq.ani" 0 "$nodes/protected.bmp"
[ "$(cat "$nodes/protected.bmp")" = protected ] || bad "the write-protected file was changed"

(timeout 20 cat "$nodes/fifo" >"$tmp/through-fifo") &
reader=$!
sleep 0.3
"$T" jpeg "$work/in.jpg" "$nodes/fifo" || bad "jpeg into a FIFO with a reader exited $?"
wait "$reader"
[ "$(head -c 2 "$tmp/through-fifo")" = BM ] || bad "the reader of the FIFO did not get the BMP"
[ -p "$nodes/fifo" ] || bad "the FIFO was replaced"

if mknod "$nodes/null" c 1 3 2>/dev/null; then
    "$T" jpeg "$work/in.jpg" "$nodes/null" || bad "jpeg into a character device exited $?"
    [ -c "$nodes/null" ] || bad "the character device was replaced"
else
    echo "note: mknod needs root; the character device case was not run"
fi
[ -z "$(ls -A "$nodes" | grep -v '^fifo$\|^socket$\|^protected\.bmp$\|^null$')" ] ||
    bad "files were left beside the nodes: $(ls -A "$nodes")"

exit $fail
