#!/bin/bash
# The route a file manager takes to open a file in Peekar: GIO starts the
# installed menu entry with the file (`gio launch`, as GNOME Files, Thunar
# and most desktops do), under a real window manager on a virtual display.
# Peekar searches the file's folder for its kind and shows that file, not
# the folder's first one: the viewer's title names it. Skipped where gio,
# Xvfb or openbox is missing.
set -euo pipefail
: "${PEEKAR_BUILD_DIR:?}" "${PEEKAR_SOURCE_DIR:?}" "${PEEKAR_APP_ID:?}"
for tool in gio Xvfb openbox xprop xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Installed for real under a prefix whose bin/ is not on PATH.
prefix="$work/my apps"
cmake --install "$PEEKAR_BUILD_DIR" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; exit 1; }
entry="$prefix/share/applications/$PEEKAR_APP_ID.desktop"
[ -f "$entry" ] || { echo "FAIL: no menu entry installed" >&2; exit 1; }

# A folder of pictures and programs whose names a shell would trip over; the
# file opened is never its kind's first in the folder.
pics="$work/photos \$HOME (2024)"
mkdir -p "$pics/sub"
for name in "a first.jpg" "b \"second\".jpg" "c 100%.jpg"; do
    cp "$PEEKAR_SOURCE_DIR/tests/data/jpeg/testorig.jpg" "$pics/$name"
done
cp "$PEEKAR_SOURCE_DIR/tests/data/jpeg/testorig.jpg" "$pics/sub/d.jpg"
cp "$PEEKAR_SOURCE_DIR/tests/data/gif/sdl-rgbrgb.gif" "$pics/anim.gif"
cp "$PEEKAR_SOURCE_DIR/tests/data/icons/groups-pe32.exe" "$pics/a.exe"
cp "$PEEKAR_SOURCE_DIR/tests/data/icons/groups-ne16.exe" "$pics/z setup.exe"

cat >"$work/inside.sh" <<'INSIDE'
#!/bin/bash
# On the virtual display: launch the entry with each file, wait for the
# viewer's title, end that Peekar by its process id.
set -u
entry=$1
work=$2
shift 2
failures=0
home="$work/home"
mkdir -p "$home"
for case in "$@"; do
    file=${case%%|*}
    want=${case#*|}
    rm -rf "$home"/*
    (cd "$work" && env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY="$DISPLAY" \
        XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
        XDG_DATA_DIRS=/usr/share QT_QPA_PLATFORM=xcb gio launch "$entry" "$file") >"$work/launch.log" 2>&1 ||
        { echo "FAIL: gio launch '$file': $(cat "$work/launch.log")" >&2; failures=$((failures + 1)); continue; }
    shown=""
    pid=""
    for _ in $(seq 1 300); do
        for window in $(xdotool search --all --onlyvisible --class peekar 2>/dev/null); do
            title=$(xdotool getwindowname "$window" 2>/dev/null || true)
            pid=$(xdotool getwindowpid "$window" 2>/dev/null || true)
            [ "$title" = "$want" ] && shown=$title
        done
        [ -n "$shown" ] && break
        sleep 0.1
    done
    [ -n "$shown" ] || { echo "FAIL: '$file': no viewer titled '$want' (windows: $(for w in $(xdotool search --class peekar 2>/dev/null); do xdotool getwindowname "$w"; done | tr '\n' '|'))" >&2; failures=$((failures + 1)); }
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    fi
done
exit $failures
INSIDE

#   file opened | the viewer's title then
cases=(
    "$pics/b \"second\".jpg|$pics/b \"second\".jpg"
    "$pics/c 100%.jpg|$pics/c 100%.jpg"
    "$pics/anim.gif|$pics/anim.gif"
)
status=0
bash "$PEEKAR_SOURCE_DIR/tests/wm/run-with-wm.sh" bash "$work/inside.sh" "$entry" "$work" "${cases[@]}" || status=$?
if [ "$status" -ne 0 ]; then
    echo "FAIL: $status of ${#cases[@]} files not shown" >&2
    exit 1
fi
echo "open file: ${#cases[@]} files launched through the menu entry, each shown"
