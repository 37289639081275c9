#!/bin/bash
# The thumbnailer as `cmake --install --prefix` writes it for each prefix:
# peekar-tool named bare under /usr and by its full path elsewhere, the
# icon, cursor and program types, and an Exec line that works when run as
# file managers run it (GNOME's thumbnail factory and tumbler): the key
# file's escapes undone, the line split as a shell splits it, then %i %o %s
# (%u, %%) put into each word; the input and output names may hold any
# character a shell cares about.
set -euo pipefail
: "${PEEKAR_BUILD_DIR:?}" "${PEEKAR_SOURCE_DIR:?}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

install_into() {  # PREFIX [DESTDIR]
    DESTDIR="${2:-}" cmake --install "$PEEKAR_BUILD_DIR" --prefix "$1" >"$work/install.log" 2>&1 ||
        { cat "$work/install.log" >&2; exit 1; }
}

# Runs the thumbnailer file's Exec line for IN OUT SIZE with PATH; prints
# the program's exit status. The steps are GLib's: g_key_file_get_string,
# g_shell_parse_argv, then the field codes of each word.
run_thumbnailer() {  # FILE PATH IN OUT SIZE
    python3 - "$@" <<'PY'
import configparser, os, shlex, shutil, subprocess, sys, urllib.parse
file, path, src, out, size = sys.argv[1:6]
entry = configparser.RawConfigParser(delimiters=("=",), interpolation=None)
entry.optionxform = str
entry.read(file, encoding="utf-8")
section = entry["Thumbnailer Entry"]
def unescape(value):
    result, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            result.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}.get(value[i + 1], "\\" + value[i + 1]))
            i += 2
        else:
            result.append(c)
            i += 1
    return "".join(result)
try_exec = unescape(section["TryExec"])
if not (os.path.isabs(try_exec) and os.access(try_exec, os.X_OK)) and not shutil.which(try_exec, path=path):
    print("tryexec-missing")
    sys.exit(0)
codes = {"i": src, "o": out, "s": size, "u": "file://" + urllib.parse.quote(src), "%": "%"}
argv = []
for word in shlex.split(unescape(section["Exec"])):
    expanded, i = [], 0
    while i < len(word):
        if word[i] == "%" and i + 1 < len(word) and word[i + 1] in codes:
            expanded.append(codes[word[i + 1]])
            i += 2
        else:
            expanded.append(word[i])
            i += 1
    argv.append("".join(expanded))
program = argv[0] if os.path.isabs(argv[0]) else shutil.which(argv[0], path=path)
if not program:
    print("program-missing")
    sys.exit(0)
env = {"PATH": path, "HOME": os.environ.get("HOME", "/tmp"), "LANG": "C.UTF-8"}
print(subprocess.run([program] + argv[1:], env=env).returncode)
PY
}

types="image/vnd.microsoft.icon;image/x-icon;image/x-win-bitmap;application/x-navi-animation;application/x-ms-dos-executable;application/x-msdownload;application/x-ms-ne-executable;"

# Inputs named as a file manager may hand them over.
inputs="$work/in \$HOME's (files)"
mkdir -p "$inputs" "$work/out dir"
cp "$PEEKAR_SOURCE_DIR/tests/data/icons/groups-pe32.exe" "$inputs/setup \"v2\" & more.exe"
cp "$PEEKAR_SOURCE_DIR/tests/data/icons/nsis-menu.ico" "$inputs/menu;100%.ico"
cp "$PEEKAR_SOURCE_DIR/tests/data/icons/seq.ani" "$inputs/busy \`x\`.ani"

#   prefix | installed | Exec line | TryExec line
W=$work
cases=(
    "/usr|destdir|Exec=peekar-tool thumbnail %i %o %s|TryExec=peekar-tool"
    "/opt/peekar|destdir|Exec=/opt/peekar/bin/peekar-tool thumbnail %i %o %s|TryExec=/opt/peekar/bin/peekar-tool"
    "$W/my apps|real|Exec=\"$W/my apps/bin/peekar-tool\" thumbnail %i %o %s|TryExec=$W/my apps/bin/peekar-tool"
    "$W/50%|real|Exec=$W/50%%/bin/peekar-tool thumbnail %i %o %s|TryExec=$W/50%/bin/peekar-tool"
)
for case in "${cases[@]}"; do
    IFS='|' read -r prefix how want_exec want_tryexec <<<"$case"
    dest=""
    [ "$how" = destdir ] && dest="$work/dest-$(echo "$prefix" | md5sum | cut -c1-8)"
    install_into "$prefix" "$dest"
    file="$dest$prefix/share/thumbnailers/peekar.thumbnailer"
    [ -f "$file" ] || { fail "$prefix: no peekar.thumbnailer installed"; continue; }
    [ "$(head -1 "$file")" = "[Thumbnailer Entry]" ] || fail "$prefix: no [Thumbnailer Entry] group"
    [ "$(grep '^Exec=' "$file")" = "$want_exec" ] || fail "$prefix: $(grep '^Exec=' "$file"), not $want_exec"
    [ "$(grep '^TryExec=' "$file")" = "$want_tryexec" ] ||
        fail "$prefix: $(grep '^TryExec=' "$file"), not $want_tryexec"
    [ "$(grep '^MimeType=' "$file")" = "MimeType=$types" ] || fail "$prefix: $(grep '^MimeType=' "$file")"
    grep -q '@PEEKAR' "$file" && fail "$prefix: a placeholder is left in the thumbnailer"

    # Run as a file manager runs it, with the standard PATH only (plus the
    # DESTDIR's bin/ for /usr, standing in for /usr/bin).
    path=/usr/bin:/bin
    [ "$prefix" = /usr ] && path="$dest/usr/bin:$path"
    [ "$prefix" = /opt/peekar ] && continue  # its programs are not where the line names them
    for input in "$inputs"/*; do
        for size in 128 256; do
            out="$work/out dir/thumb \"$size\" \$x.png"
            rm -f "$out"
            status=$(run_thumbnailer "$file" "$path" "$input" "$out" "$size")
            [ "$status" = 0 ] || { fail "$prefix: '$input' at $size: $status"; continue; }
            [ -f "$out" ] || { fail "$prefix: '$input' at $size: no thumbnail"; continue; }
            [ "$(head -c 8 "$out" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
                fail "$prefix: '$input' at $size: not a PNG"
        done
    done
    # Without peekar-tool on PATH the bare name is not found, and the file
    # manager skips the thumbnailer (TryExec) instead of failing on it.
    if [ "$prefix" = /usr ]; then
        mkdir -p "$work/empty bin"
        status=$(run_thumbnailer "$file" "$work/empty bin" "$inputs/menu;100%.ico" "$work/none.png" 128)
        [ "$status" = tryexec-missing ] || fail "/usr without peekar-tool on PATH: $status"
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failures" >&2
    exit 1
fi
echo "thumbnailer: ${#cases[@]} prefixes, all checks passed"
