#!/bin/bash
# Peekar starts on a Wayland display that has no X11 beside it: under a
# headless weston, with DISPLAY unset, it runs (it is ended after a few
# seconds instead of aborting), and says once on stderr what Wayland does not
# allow. Skipped (77) where weston or Qt's Wayland platform is not installed.
set -u
peekar=${1:?usage: weston_start.sh PEEKAR}

command -v weston >/dev/null 2>&1 || { echo "weston is not installed; skipped" >&2; exit 77; }
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$plugins"/platforms/libqwayland-*.so >/dev/null 2>&1 ||
    { echo "Qt's Wayland platform (qt6-wayland) is not installed; skipped" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/peekar-weston.XXXXXX")
weston_pid=""
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
socket=peekar-test
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 1 200); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.05
done
if [ ! -S "$XDG_RUNTIME_DIR/$socket" ]; then
    echo "weston did not start; skipped" >&2
    cat "$work/weston.log" >&2
    exit 77
fi

status=0
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$socket" PEEKAR_MEDIA_FAKE_SINKS=1 \
    timeout 6 "$peekar" 2>"$work/stderr" || status=$?
cat "$work/stderr" >&2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# 124: still running when timeout ended it.
[ "$status" -eq 124 ] || fail "peekar ended with status $status instead of running"
notes=$(grep -c "running on Wayland without X11" "$work/stderr" || true)
[ "$notes" -eq 1 ] || fail "the Wayland note was printed $notes times, not once"
[ "$failures" -eq 0 ] || exit 1
echo "peekar ran on weston without X11"
