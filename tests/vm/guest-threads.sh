#!/bin/bash
# Runs inside the test virtual machine as root: starts three simulated controllers, the first
# of which unplugs itself after 25 reports, and runs the worker-thread test against them:
#   guest-threads.sh TEST_HIDAPI_THREADS KX_DEVICE_SIM
# (tests/vm/run-vm.sh starts it; scripts/tsan does so for the ThreadSanitizer build.)
set -u
test_bin=$1
sim=$2
export QT_QPA_PLATFORM=offscreen
pids=()
"$sim" --unplug-after 25 >/dev/null 2>&1 &
pids+=($!)
for _ in 1 2; do
    "$sim" >/dev/null 2>&1 &
    pids+=($!)
done
# The nodes exist once the kernel has bound the HID driver.
for _ in $(seq 50); do
    [[ $(ls /dev/hidraw* 2>/dev/null | wc -l) -ge 3 ]] && break
    sleep 0.1
done
KX_SIM_PIDS="${pids[*]}" "$test_bin" -maxwarnings 0
status=$?
kill "${pids[@]}" 2>/dev/null
wait 2>/dev/null
exit "$status"
