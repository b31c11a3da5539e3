#!/bin/bash
# The USB checks, run inside the test virtual machine as root, one part in each machine so that
# the parts run side by side where there are cores and each has its own time limit:
#   guest-tests.sh transport TEST_HIDAPI_TRANSPORT KX_DEVICE_SIM
#   guest-tests.sh usb-gadget TEST_HIDAPI_TRANSPORT KX_DEVICE_SIM
#   guest-tests.sh window SESSION KXCONTROL KX_DEVICE_SIM PROBE_PLUGIN_DIR WM_DELETE
#   guest-tests.sh cli KXCTL KX_DEVICE_SIM
# Each step prints one line with its result and time; the status is the number of failed steps.
set -u
part=${1:?usage: guest-tests.sh PART ARGS...}
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
case $part in
transport | usb-gadget)
    transport_test=${1:?} sim=${2:?}
    ;;
window)
    session=${1:?} kxcontrol=${2:?} sim=${3:?} plugins=${4:?} wm_delete=${5:?} plain=${6:?}
    ;;
cli)
    kxctl=${1:?} sim=${2:?}
    ;;
*)
    echo "guest-tests.sh: no part $part" >&2
    exit 2
    ;;
esac

export KX_REQUIRE_UHID=1
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS=suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}
failed=0
scratch=$(mktemp -d)
chmod 755 "$scratch"
# The build may sit in a folder that only root can enter (a clone made under mktemp -d): the
# unprivileged runs use copies in the guest's own scratch folder.
if [[ $part == transport ]]; then
    mkdir "$scratch/bin"
    cp "$transport_test" "$sim" "$scratch/bin/"
    chmod 755 "$scratch/bin" "$scratch/bin/"*
    nobody_transport_test=$scratch/bin/$(basename "$transport_test")
    nobody_sim=$scratch/bin/$(basename "$sim")
fi

as_nobody() {
    setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
        env HOME="$scratch/nobody" QT_QPA_PLATFORM=offscreen LSAN_OPTIONS="$LSAN_OPTIONS" "$@"
}

step() {
    local name=$1
    shift
    local t0=$(date +%s%N)
    if "$@"; then
        echo "vm step: $name: ok ($((($(date +%s%N) - t0) / 1000000)) ms)"
    else
        echo "vm step: $name: FAILED ($((($(date +%s%N) - t0) / 1000000)) ms)"
        failed=$((failed + 1))
    fi
}

# The simulator explains what is wrong when it may not use /dev/uhid.
sim_refuses_without_access() {
    local msg rc
    msg=$(as_nobody "$nobody_sim" 2>&1)
    rc=$?
    echo "$msg"
    [[ $rc -ne 0 && $msg == *"no permission to open /dev/uhid"* ]]
}

transport_tests_as_root() {
    "$transport_test" -maxwarnings 0
}

# A plugged controller whose node this user may not open: told once, never announced.
transport_test_as_nobody() {
    local log=$scratch/inaccessible.log node out rc
    "$sim" --no-answer >"$log" 2>&1 &
    local pid=$!
    for _ in $(seq 100); do
        node=$(sed -n 's/^node //p' "$log")
        [[ -n $node ]] && break
        sleep 0.05
    done
    ls -l "$node"
    mkdir -p "$scratch/nobody"
    chown nobody "$scratch/nobody"
    out=$(as_nobody KX_INACCESSIBLE_NODE="$node" "$nobody_transport_test" \
        inaccessibleNodeIsDiagnosedNotAnnounced 2>&1)
    rc=$?
    kill "$pid"
    wait "$pid"
    echo "$out"
    [[ $rc -eq 0 && $out == *"PASS   : TestHidapiTransport::inaccessibleNodeIsDiagnosedNotAnnounced()"* ]]
}

# The same tests on a real USB device: a gadget on dummy_hcd, seen by the USB HID driver.
usb_gadget_ready() {
    # Two controllers, for the tests that plug two devices at once.
    modprobe -d "$kxmods" dummy_hcd num=2 &&
        modprobe -d "$kxmods" -a libcomposite usb_f_hid usbhid &&
        mount -t configfs configfs /sys/kernel/config &&
        test -d /sys/kernel/config/usb_gadget
}
transport_tests_on_usb_gadget() {
    usb_gadget_ready || return 1
    KX_SIM_EXTRA_ARGS=--usb-gadget "$transport_test" -maxwarnings 0
}

case $part in
transport)
    step "kx-device-sim without access to /dev/uhid" sim_refuses_without_access
    step "transport tests (root)" transport_tests_as_root
    step "inaccessible node (nobody)" transport_test_as_nobody
    ;;
usb-gadget)
    step "transport tests on a USB gadget (root)" transport_tests_on_usb_gadget
    ;;
window)
    step "kxcontrol on the simulated controller: $session" "$here/guest-gui.sh" "$session" \
        "$kxcontrol" "$sim" "$plugins" "$wm_delete" "$plain"
    ;;
cli)
    step "kxctl on the simulated controller" "$here/guest-cli.sh" "$kxctl" "$sim"
    ;;
esac

rm -rf "$scratch"
exit "$failed"
