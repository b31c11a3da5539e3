#!/bin/bash
# Inside the test virtual machine: plugs in a simulated controller that answers at once and runs
# bench_usb on it.
#   vm-bench.sh [--usb-gadget] KX_DEVICE_SIM BENCH_USB [BENCH_USB ARGS...]
# By default the controller is a uhid device. With --usb-gadget it is a real USB device instead:
# a configfs HID gadget on dummy_hcd, seen by the USB HID driver (usbhid), so that every report
# also goes through the USB host stack and the endpoints' polling.
set -u
gadget=0
if [[ ${1-} == --usb-gadget ]]; then
    gadget=1
    shift
fi
sim=$1
bench=$2
shift 2
sim_args=(--time-scale 0)
if [[ $gadget -eq 1 ]]; then
    # As tests/vm/guest-tests.sh does it, with one controller: the bench plugs one device.
    # kxmods: the guest kernel's modules, named on its command line by tests/vm/run-vm.sh.
    if ! { modprobe -d "${kxmods:?not in the test virtual machine}" dummy_hcd &&
        modprobe -d "$kxmods" -a libcomposite usb_f_hid usbhid &&
        mount -t configfs configfs /sys/kernel/config &&
        test -d /sys/kernel/config/usb_gadget; }; then
        echo "vm-bench: cannot set up a USB gadget (dummy_hcd, libcomposite, usb_f_hid, configfs)"
        exit 1
    fi
    sim_args+=(--usb-gadget)
fi
scratch=$(mktemp -d)
log=$scratch/sim.log
"$sim" "${sim_args[@]}" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$scratch"' EXIT
for _ in $(seq 200); do
    grep -q '^node ' "$log" && break
    sleep 0.05
done
if ! grep -q '^node ' "$log"; then
    echo "vm-bench: the simulated controller did not come up"
    cat "$log"
    exit 1
fi
node=$(sed -n 's/^node //p' "$log")
echo "vm-bench: controller at $node"
if [[ $gadget -eq 1 ]]; then
    # What the round trip depends on: the bus speed and the interrupt endpoints' polling
    # interval, read from the USB interface that the hidraw node belongs to.
    sed -n 's/^gadget on /vm-bench: gadget on /p' "$log"
    intf=$(readlink -f "/sys/class/hidraw/${node#/dev/}/device/..")
    echo "vm-bench: USB device $(basename "$(dirname "$intf")"), $(cat "$intf/../speed") Mb/s"
    for ep in "$intf"/ep_*; do
        [[ -d $ep ]] || continue
        echo "vm-bench: endpoint $(basename "$ep"): $(cat "$ep/type") $(cat "$ep/direction")," \
            "bInterval $(cat "$ep/bInterval"), interval $(cat "$ep/interval")," \
            "wMaxPacketSize $(cat "$ep/wMaxPacketSize")"
    done
fi
QT_QPA_PLATFORM=offscreen "$bench" "$@"
