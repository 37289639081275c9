#!/bin/bash
# A stripped install (`cmake --install --strip`, which the Debian package
# uses) leaves no symbols, no debugging data and no .comment section (the
# compilers' version strings) in the programs, and they still run.
set -euo pipefail
: "${PEEKAR_BUILD_DIR:?}" "${PEEKAR_VERSION:?}"
command -v readelf >/dev/null || { echo "FAIL: readelf is missing (binutils)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
sections() { readelf -W -S "$1" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p'; }

# The check can see what it looks for: the built programs carry all three.
for program in peekar peekar-tool; do
    built=$(sections "$PEEKAR_BUILD_DIR/src/$program")
    for section in .comment .symtab .debug_info; do
        grep -qxF "$section" <<<"$built" || fail "the built $program has no $section section to strip"
    done
done

dest="$work/dest"
DESTDIR="$dest" cmake --install "$PEEKAR_BUILD_DIR" --prefix /usr --strip >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; exit 1; }
for program in peekar peekar-tool; do
    file="$dest/usr/bin/$program"
    [ -x "$file" ] || { fail "$program not installed"; continue; }
    left=$(sections "$file" | grep -xE '\.comment|\.symtab|\.debug_[a-z_]+' || true)
    [ -z "$left" ] || fail "the stripped $program keeps: $(echo $left)"
    [ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$file" --version)" = "$program $PEEKAR_VERSION" ] ||
        fail "the stripped $program does not run"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "stripped install: no symbols, debugging data or .comment left"
