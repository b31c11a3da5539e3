#!/usr/bin/env bash
# Starts the built kxcontrol --simulate on an X server of its own (Xvfb, Qt's xcb platform) and
# reads the window's properties as a window manager does: _NET_WM_ICON holds the icon at the
# sizes panels ask for, the title says the controller is simulated, WM_CLASS names the program.
#
# usage: tests/window_icon.sh PATH/TO/kxcontrol
set -euo pipefail
program=$1
if [ -z "${KX_ON_XVFB:-}" ]; then
    for tool in xvfb-run xprop xwininfo; do
        command -v "$tool" >/dev/null || {
            echo "$tool is missing (scripts/deps installs it)"
            exit 1
        }
    done
    KX_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

home=$(mktemp -d)
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$home XDG_RUNTIME_DIR=$home LANG=C QT_QPA_PLATFORM=xcb
unset LC_ALL LANGUAGE LC_MESSAGES
# In a sanitizer build: libxkbcommon-x11, which reads the X server's keyboard map for the xcb
# platform, calls strndup on a reply that is not NUL-terminated, and ASan's
# strict_string_checks takes the whole length as read. That check is left out for this program.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS=$ASAN_OPTIONS:strict_string_checks=0
fi
"$program" --simulate &
pid=$!

# The window is named as soon as it is made, and given its icon only afterwards: its
# properties are read once it is mapped, which comes after both.
mapped_window() {
    local w
    w=$(xwininfo -root -tree | awk '/KX Version/ { print $1; exit }')
    [ -n "$w" ] && [[ $(xwininfo -id "$w") == *'Map State: IsViewable'* ]] && echo "$w"
}
window=
for _ in $(seq 100); do
    window=$(mapped_window) && break
    sleep 0.1
done
[ -n "$window" ] || {
    echo "FAIL  no kxcontrol window appeared"
    exit 1
}

failures=0
icons=$(xprop -id "$window" _NET_WM_ICON | grep -ao 'Icon ([0-9]* x [0-9]*)' | tr '\n' ' ')
for size in 16 32 48; do
    if [[ $icons == *"Icon ($size x $size)"* ]]; then
        echo "ok    _NET_WM_ICON has a $size x $size picture"
    else
        echo "FAIL  _NET_WM_ICON lacks $size x $size: ${icons:-not set}"
        failures=$((failures + 1))
    fi
done
name=$(xprop -id "$window" _NET_WM_NAME)
if [[ $name == *'(simulated controller)"' ]]; then
    echo "ok    title: ${name#*= }"
else
    echo "FAIL  the title does not say the controller is simulated: $name"
    failures=$((failures + 1))
fi
class=$(xprop -id "$window" WM_CLASS)
if [[ $class == *'"kxcontrol", "kxcontrol"'* ]]; then
    echo "ok    ${class}"
else
    echo "FAIL  $class"
    failures=$((failures + 1))
fi
echo "window properties: $((5 - failures)) of 5 as expected"
[ $failures -eq 0 ]
