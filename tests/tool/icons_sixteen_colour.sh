#!/bin/bash
# The 16-colour save writes, byte for byte, the files it wrote before the
# full-colour save was added: `peekar-tool ico` and `peekar-tool frame` over
# every icon and frame step of tests/data/icons and of the shared corpus
# (skipped with a message when it is absent), against the SHA-256 sums of
# tests/data/icons/sixteen-colour-saves.txt. FAIL there: nothing is written.
set -u
T="$PEEKAR_TOOL"
D="$PEEKAR_TEST_DATA_DIR/icons"
C="${PEEKAR_CORPUS_DIR:-}"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0 checked=0 skipped=0
while read -r kind where file number sum; do
    case "$kind" in ''|'#'*) continue ;; esac
    if [ "$where" = data ]; then path="$D/$file"; else path="$C/$file"; fi
    if [ "$where" = corpus ] && [ ! -f "$path" ]; then skipped=$((skipped + 1)); continue; fi
    rm -f "$tmp/out.ico"
    if "$T" "$kind" "$path" "$number" "$tmp/out.ico" 2>/dev/null; then
        got=$(sha256sum <"$tmp/out.ico" | cut -c1-64)
    else
        got=FAIL
        [ -e "$tmp/out.ico" ] && got="FAIL, but a file was written"
    fi
    if [ "$got" != "$sum" ]; then
        echo "FAIL: $kind $where $file $number: $got, expected $sum"
        fail=1
    fi
    checked=$((checked + 1))
done <"$D/sixteen-colour-saves.txt"
echo "$checked saves checked"
[ "$skipped" = 0 ] || echo "shared corpus absent: $C: $skipped corpus saves skipped"
[ "$checked" -gt 0 ] || { echo "FAIL: nothing checked"; fail=1; }
exit $fail
