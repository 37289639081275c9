#!/bin/bash
# `make install` builds what it installs and nothing else: of all the
# programs of the build, only peekar and peekar-tool are linked on its way
# (no test, benchmark or fuzz program), and every file it installs from the
# build folder is made on its way. Asked of make and ninja without building.
set -euo pipefail
: "${PEEKAR_BUILD_DIR:?}" "${PEEKAR_SOURCE_DIR:?}"
command -v ninja >/dev/null || { echo "FAIL: ninja is missing" >&2; exit 1; }
[ -f "$PEEKAR_BUILD_DIR/build.ninja" ] || { echo "FAIL: $PEEKAR_BUILD_DIR is not a Ninja build" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# What `make install` would run, and the targets of its build step(s). A
# build step without --target builds everything.
make -n -s -C "$PEEKAR_SOURCE_DIR" install BUILD="$PEEKAR_BUILD_DIR" DESTDIR="$work/dest" PREFIX=/usr \
    >"$work/make.txt" 2>&1 || { cat "$work/make.txt" >&2; exit 1; }
targets=()
builds=0
while read -r -a words; do
    [ "${words[0]:-}" = cmake ] && [ "${words[1]:-}" = --build ] || continue
    builds=$((builds + 1))
    found=0
    for ((i = 2; i < ${#words[@]}; i++)); do
        if [ "${words[i]}" = --target ] || [ "${words[i]}" = -t ]; then
            for ((i = i + 1; i < ${#words[@]}; i++)); do
                case ${words[i]} in -*) break ;; esac
                targets+=("${words[i]}")
                found=1
            done
        fi
    done
    [ "$found" = 1 ] || fail "make install builds everything: ${words[*]}"
done <"$work/make.txt"
[ "$builds" -ge 1 ] || fail "make install runs no build step:"$'\n'"$(cat "$work/make.txt")"
grep -q 'cmake --install' "$work/make.txt" || fail "make install does not run cmake --install"
[ "${#targets[@]}" -gt 0 ] || { echo "$failures failures" >&2; exit 1; }

# Every command those targets need, from scratch, and every file on their way.
ninja -C "$PEEKAR_BUILD_DIR" -t commands "${targets[@]}" >"$work/commands.txt"
ninja -C "$PEEKAR_BUILD_DIR" -t graph "${targets[@]}" | grep -oE 'label="[^"]*"' |
    sed 's/^label="//; s/"$//' | sort -u >"$work/graph.txt"

# The programs linked: every output of those commands that is neither an
# object, a library nor a data file.
linked=$(grep -oE ' -o [^ ]+' "$work/commands.txt" | sed 's/^ -o //' | grep -vE '\.(o|a)$' | sort -u)
want=$'src/peekar\nsrc/peekar-tool'
[ "$linked" = "$want" ] ||
    fail "make install links other programs than peekar and peekar-tool:"$'\n'"$linked"

# Every file `cmake --install` copies from the build folder that the build
# makes (configure writes the others) is made on the way.
build=$(cd "$PEEKAR_BUILD_DIR" && pwd -P)
find "$build" -name cmake_install.cmake -exec grep -hoE "\"$build/[^\"\$]+\"" {} + | tr -d '"' |
    sed "s|^$build/||" | grep -v 'cmake_install\.cmake$' | sort -u >"$work/copied.txt"
grep -qx src/peekar "$work/copied.txt" || fail "found no install of src/peekar in the install scripts"
made=0
mapfile -t copied <"$work/copied.txt"
for file in "${copied[@]}"; do
    made_by=$(ninja -C "$build" -t query "$file" 2>&1 || true)
    grep -q '^  input:' <<<"$made_by" || continue
    made=$((made + 1))
    grep -qxF "$file" "$work/graph.txt" || fail "cmake --install copies $file, which make install does not build"
done
[ "$made" -ge 11 ] || fail "only $made built files found among those cmake --install copies"

if [ "$failures" -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "make install builds ${targets[*]}: $(wc -l <"$work/commands.txt") commands, $made installed files, programs:" $linked
