#!/bin/bash
# The Debian package depends on every package that holds a GStreamer element
# playback loads at run time (dpkg-shlibdeps cannot see plugins), found on
# this machine through gst-inspect-1.0 and dpkg; and on the other run-time
# pieces no library links. Read from the package's settings in this build,
# without building the package.
set -euo pipefail
: "${PEEKAR_BUILD_DIR:?}"
config="$PEEKAR_BUILD_DIR/CPackConfig.cmake"
[ -f "$config" ] || { echo "FAIL: no $config" >&2; exit 1; }
command -v gst-inspect-1.0 >/dev/null || { echo "FAIL: gst-inspect-1.0 is missing (gstreamer1.0-tools)" >&2; exit 1; }

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
depends=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_DEPENDS "\(.*\)")$/\1/p' "$config")
[ -n "$depends" ] || { echo "FAIL: no Depends in $config" >&2; exit 1; }
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ *(.*//')
depends_on() {  # PACKAGE: named in Depends (versioned or not)
    grep -qxF "$1" <<<"$names"
}

#   element | what playback needs it for
elements=(
    "playbin|playing every sound and video file"
    "decodebin|picking the decoders"
    "autoaudiosink|choosing the sound output"
    "alsasink|sound where no PulseAudio or PipeWire server runs"
    "wavparse|WAV files"
    "fluiddec|MIDI files"
    "avidemux|AVI files"
    "mpegpsdemux|MPEG files"
    "qtdemux|QuickTime (MOV) files"
    "avdec_mpeg2video|MPEG video"
    "mpg123audiodec|MPEG audio"
    "matroskademux|Matroska and WebM files"
    "tsdemux|MPEG transport streams (.ts, .m2ts)"
    "asfdemux|Windows Media (.wmv) files"
    "flvdemux|Flash video files"
    "oggdemux|Ogg video files"
    "theoradec|Theora video"
    "vp8dec|VP8 video"
    "vp9dec|VP9 video"
    "avdec_h264|H.264 video (.mp4, .m4v, .3gp, .mkv)"
    "avdec_aac|AAC sound"
)
for row in "${elements[@]}"; do
    IFS='|' read -r element why <<<"$row"
    file=$(gst-inspect-1.0 "$element" 2>/dev/null | awk '$1 == "Filename" { print $2 }') || true
    [ -n "$file" ] || { fail "GStreamer element $element ($why) is not installed here"; continue; }
    owner=$(dpkg-query -S "$file" 2>/dev/null || dpkg-query -S "/usr$file" 2>/dev/null || true)
    package=${owner%%:*}
    [ -n "$package" ] || { fail "no package holds $file ($element)"; continue; }
    depends_on "$package" || fail "the package does not depend on $package, which holds $element ($why)"
done

#   package | what for
others=(
    "timgm6mb-soundfont|the General MIDI sounds"
    "fonts-ipafont-gothic|the Japanese texts"
    "qt6-translations-l10n|the toolkit's Japanese dialogs"
    "qt6-qpa-plugins|the window system plugins"
    "qt6-wayland|Wayland sessions without XWayland"
    "qt6-image-formats-plugins|the WebP, TIFF and TGA readers of the image kind"
)
for row in "${others[@]}"; do
    IFS='|' read -r package why <<<"$row"
    depends_on "$package" || fail "the package does not depend on $package ($why)"
done

if [ "$failures" -gt 0 ]; then
    echo "Depends: $depends" >&2
    echo "$failures failures" >&2
    exit 1
fi
echo "package depends on the holders of ${#elements[@]} GStreamer elements and ${#others[@]} other pieces"
