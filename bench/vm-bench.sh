#!/bin/bash
# Inside the test virtual machine: plugs in a simulated controller that answers at once and runs
# bench_usb on it.
#   vm-bench.sh KX_DEVICE_SIM BENCH_USB [BENCH_USB ARGS...]
set -u
sim=$1
bench=$2
shift 2
scratch=$(mktemp -d)
log=$scratch/sim.log
"$sim" --time-scale 0 >"$log" 2>&1 &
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
echo "vm-bench: controller at $(sed -n 's/^node //p' "$log")"
QT_QPA_PLATFORM=offscreen "$bench" "$@"
