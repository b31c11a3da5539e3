#!/usr/bin/env bash
# Runs the window's Wayland test under a headless Wayland compositor of its own: weston with its
# headless backend and software renderer, in a private runtime folder, with the screenshooter
# allowed (--debug) so that the test can take the compositor's picture.
#
# usage: tests/wayland.sh PATH/TO/test_wayland [SCREENSHOT.png]
set -euo pipefail
test_program=$1
screenshot=${2:-}
for tool in weston weston-screenshooter; do
    command -v "$tool" >/dev/null || {
        echo "$tool is missing (Debian's weston package; scripts/deps installs it)"
        exit 1
    }
done
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
if ! ls "$qt_plugins"/platforms/libqwayland-*.so >/dev/null 2>&1; then
    echo "Qt's Wayland platform is missing (Debian's qt6-wayland; scripts/deps installs it)"
    exit 1
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
pid=
cleanup() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
    [ -z "$pid" ] || wait "$pid" 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime/config XDG_DATA_HOME=$runtime/data
socket=kx-wayland
# No animations: the screenshot shows the windows as they are, not a fade in progress.
cat >"$runtime/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
startup-animation=none
animation=none
close-animation=none
focus-animation=none
locking=false
INI
weston --backend=headless-backend.so --use-pixman --width=1280 --height=800 \
    --socket=$socket --config="$runtime/weston.ini" --debug >"$runtime/weston.log" 2>&1 &
pid=$!
for _ in $(seq 200); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
if [ ! -S "$runtime/$socket" ]; then
    echo "weston did not start:"
    cat "$runtime/weston.log"
    exit 1
fi
# In a sanitizer build: the Wayland client library keeps some of its allocations to the end,
# which LeakSanitizer counts; the window draws into shared memory, so the EGL integration (a
# library unloaded before the leak check, which leaves its leaks unnamed) is not loaded.
export LSAN_OPTIONS=suppressions=$(dirname "$0")/wayland-lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}
export QT_WAYLAND_CLIENT_BUFFER_INTEGRATION=none
status=0
env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/kx-no-bus QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=$socket KX_WAYLAND_SCREENSHOT="$screenshot" \
    "$test_program" || status=$?
if [ "$status" -ne 0 ]; then
    echo "--- weston's log"
    cat "$runtime/weston.log"
fi
exit "$status"
