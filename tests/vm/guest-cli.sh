#!/bin/bash
# kxctl against kx-device-sim through a real hidraw node, inside the test virtual machine:
#   guest-cli.sh KXCTL KX_DEVICE_SIM
# Run as root. Every command's exit status, standard output and the reports the simulator
# received must be exactly what they should be; `list` and `test-step` are also run as a user
# who may not open the node.
set -u
kxctl=$1
sim=$2

[[ -x $kxctl ]] || {
    echo "cli: FAILED: no kxctl at '$kxctl'"
    exit 1
}
scratch=$(mktemp -d)
chmod 755 "$scratch"
sim_pid=
cleanup() {
    [[ -n $sim_pid ]] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
    echo "cli: FAILED: $*"
    failures=$((failures + 1))
}

# plug [SIM OPTIONS...]: a fresh simulated controller; $node is its hidraw node.
plug() {
    sim_log=$scratch/sim$((++plugs)).log
    "$sim" --time-scale 0.001 "$@" >"$sim_log" 2>&1 &
    sim_pid=$!
    node=
    for _ in $(seq 200); do
        node=$(sed -n 's/^node //p' "$sim_log")
        [[ -n $node ]] && return 0
        sleep 0.05
    done
    echo "cli: kx-device-sim made no node:"
    cat "$sim_log"
    return 1
}
plugs=0
unplug() {
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
    sim_pid=
}
# The reports the simulator received so far, one line each, without the "report N" and meaning.
reports() { sed -n 's/^report [0-9]* \([0-9A-F ]*\) =.*/\1/p' "$sim_log"; }
# Waits (at most 2 s) until the simulator has logged its replies to everything it received, so
# that a report that came late would be seen; a simulator that has ended has logged everything.
settled() {
    for _ in $(seq 40); do
        [[ -z $sim_pid ]] && return
        (($(grep -c '^reply ' "$sim_log") >= $(grep -c '^report ' "$sim_log"))) && return
        sleep 0.05
    done
}

# kx STATUS WHAT ARGS...: runs kxctl ARGS; its exit status must be STATUS. Its standard output
# is in $out, its standard error in $err (both shown once).
kx() {
    local want=$1 what=$2
    shift 2
    local t0 rc ms
    t0=$(date +%s%N)
    run_as "$kxctl" "$@" >"$scratch/out" 2>"$scratch/err"
    rc=$?
    ms=$((($(date +%s%N) - t0) / 1000000))
    out=$(<"$scratch/out")
    err=$(<"$scratch/err")
    echo "cli: $what: kxctl $* -> status $rc ($ms ms)"
    [[ -n $out ]] && printf '%s\n' "$out" | sed 's/^/      out: /'
    [[ -n $err ]] && printf '%s\n' "$err" | sed 's/^/      err: /'
    ((rc == want)) || fail "$what: status $rc, expected $want"
}
# A command that hangs fails on its own instead of taking the machine's whole time.
run_as() { timeout -k 2 30 "$@"; }

# expect_reports WHAT EXPECTED: the reports received since the last plug, in order.
expect_reports() {
    settled
    local got
    got=$(reports)
    if [[ $got == "$2" ]]; then
        echo "cli: $1: the controller received:"
        printf '%s\n' "$got" | sed 's/^/      /'
    else
        fail "$1: the controller received"$'\n'"${got:-(nothing)}"$'\n'"expected"$'\n'"$2"
    fi
}
has() { [[ $1 == *"$2"* ]] || fail "$3: '$2' not in: $1"; }

# A program file as the window saves it: CR LF line ends, the title and heading lines, two
# steps, and a line that is no step (listed by the check before sending: sent with --force).
program=$scratch/two-steps.kxc
printf '%s\r\n' "                    Program Space     " \
    "Step : Power : Time : Dir : FRQ : Mask" \
    "001  :   1       :    10  :   0 :   20   :  1111" \
    "a note" \
    "002  :   4       :    45  :   1 :   01   :  0010" >"$program"
chmod 644 "$program"

# --- no controller ------------------------------------------------------------------------
kx 3 "list, nothing attached" list
[[ -z $out ]] || fail "list with nothing attached wrote data"
has "$err" "no controller is attached" "list, nothing attached"

# --- one controller, as root --------------------------------------------------------------
plug || exit 1
ls -l "$node"
kx 0 "list" list
[[ $out == "$node"$'\t'usable ]] || fail "list printed '$out', expected '$node<TAB>usable'"
kx 0 "list --json" list --json
has "$out" "\"node\": \"$node\"" "list --json"
has "$out" '"access": true' "list --json"
[[ -z $(reports) ]] || fail "list sent reports"

kx 0 "test-step, the window's defaults" test-step
has "$err" "step sent to $node: 25 %, 5 s, clockwise, 20 Hz, channels 1111" "test-step"
has "$err" "the controller ran the step" "test-step"
kx 0 "test-step with every setting" --device "$node" test-step --power 50 --direction ccw \
    --time 12 --frequency 8 --channels 1010
kx 2 "test-step, a value out of range" test-step --power 30
has "$err" "--power must be 25, 50, 75 or 100" "test-step --power 30"
kx 0 "set-runtime" set-runtime 25
has "$err" "Master Time Set" "set-runtime"
[[ -z $out ]] || fail "test-step or set-runtime wrote data to standard output"
expect_reports "test-step, test-step, set-runtime" \
    "03 01 05 00 64 14 1F 00"$'\n'"03 02 0C 01 64 08 0B 00"$'\n'"06 2A 00 00 00 00 00 00"
unplug

plug || exit 1
kx 8 "run of a file with a line that is no step" run "$program"
has "$err" "Line 4 (too few fields, passed over): a note" "run refused"
[[ -z $(reports) ]] || fail "a refused run sent reports"
kx 0 "run of a two-step file, --force" run "$program" --force
has "$err" "step 2 of 2 done" "run"
has "$err" "run done: 2 steps" "run"
[[ -z $out ]] || fail "run wrote data to standard output"
expect_reports "run" "03 01 0A 00 64 14 1F 00"$'\n'"03 04 2D 01 64 01 09 00"
unplug

plug || exit 1
kx 0 "upload of a two-step file" upload "$program" --force
has "$err" "step 2 of 2 stored" "upload"
has "$err" "uploaded 2 steps" "upload"
expect_reports "upload: Set Up, then the steps, the last one marked" \
    "05 00 00 00 00 00 00 00"$'\n'"01 01 0A 00 64 14 1F 00"$'\n'"01 04 2D 01 64 01 09 09"

# monitor beside another kxctl: both have the node open; the monitor prints the reply and
# ends with status 0 on SIGINT, sent to kxctl itself. A script's background job starts with
# SIGINT ignored, which kxctl leaves as it is; env gives SIGINT its default action first.
env --default-signal=INT "$kxctl" monitor >"$scratch/monitor.out" 2>"$scratch/monitor.err" &
monitor=$!
# printed SECONDS PATTERN FILE: waits up to SECONDS for a line of FILE that matches PATTERN.
printed() {
    local end=$((SECONDS + $1))
    until grep -Eq "$2" "$3"; do
        ((SECONDS < end)) || return 1
        sleep 0.05
    done
}
printed 20 "monitoring" "$scratch/monitor.err" || fail "monitor did not say it was monitoring"
kx 0 "test-step while monitor runs" test-step --time 1
# The reply reaches both readers at once, but the monitor prints it in its own time: SIGINT
# comes once it has (or after 10 s, and the check below says what is missing).
reply_line='^[0-9-]{10}T[0-9:.]{12}  03 00 00 00 00 00 00 00  Command Executed$'
printed 10 "$reply_line" "$scratch/monitor.out" || true
kill -INT "$monitor"
for _ in $(seq 100); do
    kill -0 "$monitor" 2>/dev/null || break
    sleep 0.05
done
if kill -0 "$monitor" 2>/dev/null; then
    kill -KILL "$monitor"
    fail "monitor did not end within 5 s of SIGINT"
fi
wait "$monitor"
rc=$?
echo "cli: monitor -> status $rc"
sed 's/^/      out: /' "$scratch/monitor.out"
sed 's/^/      err: /' "$scratch/monitor.err"
((rc == 0)) || fail "monitor ended with status $rc on SIGINT"
grep -Eq "$reply_line" "$scratch/monitor.out" || fail "monitor did not print the Run Step reply"
unplug

# --- a user who may not open the node -----------------------------------------------------
plug || exit 1
mkdir "$scratch/bin" "$scratch/nobody"
cp "$kxctl" "$scratch/bin/kxctl"
chmod 755 "$scratch/bin" "$scratch/bin/kxctl"
chown nobody "$scratch/nobody"
run_as() {
    timeout -k 2 30 setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
        env HOME="$scratch/nobody" LSAN_OPTIONS="${LSAN_OPTIONS:-}" "$scratch/bin/kxctl" "${@:2}"
}
kx 4 "list as nobody" list
[[ $out == "$node"$'\t'"no access" ]] || fail "list as nobody printed '$out'"
has "$err" "$node" "list as nobody: the advice names the node"
kx 4 "list --json as nobody" list --json
has "$out" '"access": false' "list --json as nobody"
has "$out" '"fix": ' "list --json as nobody"
kx 4 "test-step as nobody" test-step
[[ -z $(reports) ]] || fail "test-step as nobody reached the controller"
run_as() { timeout -k 2 30 "$@"; }
unplug

# --- unplugged mid-run --------------------------------------------------------------------
plug --unplug-after 1 || exit 1
kx 6 "run, the controller unplugged after the first step" run "$program" --force
has "$err" "unplugged" "run cut by the unplug"
wait "$sim_pid" 2>/dev/null
sim_pid=
expect_reports "run cut by the unplug" "03 01 0A 00 64 14 1F 00"

# --- unplugged between a single command's report and its reply ----------------------------
for cmd in "test-step" "set-runtime 25"; do
    plug --unplug-after 1 || exit 1
    # shellcheck disable=SC2086 # the command and its argument
    kx 6 "$cmd, the controller unplugged before its reply" $cmd
    has "$err" "The controller was unplugged." "$cmd cut by the unplug"
    wait "$sim_pid" 2>/dev/null
    sim_pid=
done

# --- a late reply -------------------------------------------------------------------------
# The reply to step 1 comes twice, back to back: the copy is there before step 2 goes out and
# answers nothing. Step 2 (45 s on a clock scaled by 0.01) is over after 450 ms, not at once.
plug --time-scale 0.01 --repeat-reply 1 || exit 1
t0=$(date +%s%N)
kx 0 "run, the reply to step 1 sent twice" run "$program" --force
run_ms=$((($(date +%s%N) - t0) / 1000000))
has "$err" "run done: 2 steps" "run with a late reply"
expect_reports "run with a late reply" "03 01 0A 00 64 14 1F 00"$'\n'"03 04 2D 01 64 01 09 00"
((run_ms >= 550)) || fail "run with a late reply: over after $run_ms ms; its steps take 550 ms"
[[ $(grep -c '^reply 03' "$sim_log") -eq 3 ]] || fail "the simulator did not repeat the reply"
unplug

# A reply that was there before the report: the controller sends Run Step's reply code 100 ms
# after kxctl opened it. kxctl's first report goes out only once the first listing is over,
# which a second controller that this user may not open holds up for its retries (1.5 s):
# the early reply is in by then, and must not end test-step's wait (2 s on a real clock).
plug --time-scale 1 --reply-on-open 3 || exit 1
early_pid=$sim_pid early_log=$sim_log early_node=$node
plug || exit 1 # root's node, which nobody may open
chmod 666 "$early_node"
run_as() {
    timeout -k 2 30 setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env -- \
        env HOME="$scratch/nobody" LSAN_OPTIONS="${LSAN_OPTIONS:-}" "$scratch/bin/kxctl" "${@:2}"
}
kx 0 "test-step, a reply in before the report" --device "$early_node" test-step --time 2
run_as() { timeout -k 2 30 "$@"; }
has "$err" "the controller ran the step" "test-step with an early reply"
[[ $(grep -c '^reply 03' "$early_log") -eq 2 ]] ||
    fail "test-step ended before the controller's own reply:"$'\n'"$(cat "$early_log")"
unplug
sim_pid=$early_pid
unplug

echo "cli: $failures failure(s)"
((failures == 0))
