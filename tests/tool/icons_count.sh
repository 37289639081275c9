#!/bin/bash
# peekar-tool icons agrees with wrestool's count of group icons (type 14)
# for the fixture programs and, when present, the corpus programs; bad
# arguments and unreadable files fail with a message.
set -u
fail=0
check() {  # FILE EXPECTED
    local got
    got=$("$PEEKAR_TOOL" icons "$1") || { echo "FAIL: icons $1 exited non-zero"; fail=1; return; }
    if [ "$got" != "$2" ]; then echo "FAIL: $1: got $got, expected $2"; fail=1; fi
}
files=("$PEEKAR_TEST_DATA_DIR"/icons/groups-*)
if [ -d "$PEEKAR_CORPUS_DIR/pe" ]; then
    files+=("$PEEKAR_CORPUS_DIR"/pe/*.exe "$PEEKAR_CORPUS_DIR"/pe/*.cpl)
else
    echo "shared corpus absent: $PEEKAR_CORPUS_DIR/pe: fixtures only"
fi
if command -v wrestool >/dev/null; then
    for f in "${files[@]}"; do check "$f" "$(wrestool -l -t 14 "$f" | wc -l)"; done
else
    echo "wrestool not installed: fixed counts only"
fi
check "$PEEKAR_TEST_DATA_DIR/icons/groups-pe32.exe" 4
check "$PEEKAR_TEST_DATA_DIR/icons/groups-ne16.exe" 2
check "$PEEKAR_TEST_DATA_DIR/icons/seq.ani" 1
check "$PEEKAR_TEST_DATA_DIR/icons/README.md" 0

for args in "" "a b" ; do
    # shellcheck disable=SC2086
    if "$PEEKAR_TOOL" icons $args 2>/dev/null; then echo "FAIL: icons '$args' succeeded"; fail=1; fi
done
err=$("$PEEKAR_TOOL" icons /nonexistent/file 2>&1 >/dev/null) && { echo "FAIL: missing file succeeded"; fail=1; }
[ "$(printf '%s' "$err" | wc -l)" -le 1 ] && [ -n "$err" ] || { echo "FAIL: expected one message line, got: $err"; fail=1; }
exit $fail
