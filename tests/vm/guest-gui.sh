#!/bin/bash
# The program itself on a simulated controller, inside the test virtual machine:
#   guest-gui.sh KXCONTROL KX_DEVICE_SIM PROBE_PLUGIN_DIR
# The unchanged kxcontrol runs on an Xvfb display and is driven with real X input (xdotool);
# the kxprobe plugin tells where each control is and what it shows. kx-device-sim's log must
# show exactly the reports the operator's actions call for.
set -u
kxcontrol=$1
sim=$2
plugins=$3

scratch=$(mktemp -d)
map=$scratch/map
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
    echo "gui: FAILED: $*"
    echo "--- window state:"
    cut -c1-160 "$map" 2>/dev/null | sort
    for log in "$scratch"/sim*.log "$scratch"/kxcontrol.log; do
        [[ -f $log ]] && {
            echo "--- $(basename "$log"):"
            cat "$log"
        }
    done
    exit 1
}

# field NAME COLUMN: 2 enabled, 3 x, 4 y, 5 width, 6 height, 7 value or text
field() { awk -v n="$1" -v c="$2" '$1 == n { print $c; exit }' "$map" 2>/dev/null; }
text() { printf '%b' "$(field "$1" 7 | sed 's/%\([0-9A-Fa-f][0-9A-Fa-f]\)/\\x\1/g')"; }

# until SECONDS WHAT COMMAND...: waits, without spinning hard, until COMMAND succeeds.
until_ok() {
    local limit=$1 what=$2
    shift 2
    local end=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < end)) || fail "$what"
        sleep 0.05
    done
}
is() { [[ $(field "$1" "$2") == "$3" ]]; }
shows() { [[ $(text "$1") == *"$2"* ]]; }
idle_look() { is Command7 2 1 && is Command6 2 1 && is stp 2 0; }
busy_look() { is Command7 2 0 && is Command6 2 0 && is stp 2 1; }

click() {
    local x y w h
    read -r x y w h < <(awk -v n="$1" '$1 == n { print $3, $4, $5, $6; exit }' "$map")
    [[ -n ${h:-} ]] || fail "no control $1 on the screen"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}

plug() {
    local log=$scratch/sim$1.log
    "$sim" --time-scale 0.001 >"$log" 2>&1 &
    sim_pid=$!
    pids+=("$sim_pid")
    until_ok 10 "kx-device-sim made no node" grep -q '^node ' "$log"
    sim_log=$log
}
unplug() {
    kill "$sim_pid"
    wait "$sim_pid"
}
reports() { sed -n 's/^report [0-9]* \([0-9A-F ]*\) =.*/\1/p' "$sim_log"; }
# Conditions for until_ok, looked at afresh each time.
reports_at_least() { (($(reports | wc -l) >= $1)); }
prg_differs_from() { [[ $(text prg) != "$1" ]]; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
until_ok 10 "Xvfb did not start" test -s "$scratch/display"
export DISPLAY=:$(<"$scratch/display")

KX_PROBE_FILE=$map QT_PLUGIN_PATH=$plugins QT_QPA_GENERIC_PLUGINS=kxprobe QT_QPA_PLATFORM=xcb \
    "$kxcontrol" >"$scratch/kxcontrol.log" 2>&1 &
app=$!
pids+=("$app")

# No controller: everything but the settings waits.
until_ok 20 "the window did not appear" test -s "$map"
until_ok 5 "no disabled look without a controller" is Command7 2 0
shows dsp "Disconnected" || fail "the status window does not say disconnected"

# Plugged: the idle look and the connection line.
plug 1
until_ok 10 "plugging the controller did not enable the commands" idle_look
until_ok 5 "the status window does not say connected" shows dsp "Connected "

# Settings for a second step: 100 %, counter-clockwise, channel 1 off.
change_settings() {
    click pwr3
    click dcw1
    click MK0
    until_ok 5 "the settings did not take the clicks" eval 'is pwr3 7 1 && is dcw1 7 1 && is MK0 7 0'
}
save_step() {
    local before
    before=$(text prg)
    click Command7
    until_ok 5 "Save Step added no step" prg_differs_from "$before"
}

# A two-step program: the settings at start, then the changed ones.
save_step
change_settings
save_step
echo "gui: program text:"
text prg | tr "\r" "\n" | grep -v "^$"
[[ -z $(reports) ]] || fail "reports sent though no command was given"

# Test Step sends the current settings; the device's reply shows in the status window.
click rn
until_ok 5 "Test Step did not give the busy look" busy_look
until_ok 10 "the window did not return to the idle look after Test Step" idle_look
shows dsp "Command Executed" || fail "the status window does not show the Run Step reply"
# Set RunTime writes bytes 0 to 2 (10 minutes: 17) and leaves the rest as Test Step left it.
click Command5
until_ok 5 "the status window does not show the Set Run Time reply" shows dsp "Master Time Set"
expected=$'03 04 05 01 64 14 1D 00\n06 11 05 01 64 14 1D 00'

# Run File plays the program once: each step waits for the device's reply.
click Command6
expected+=$'\n03 01 05 00 64 14 1F 00\n03 04 05 01 64 14 1D 00'
until_ok 20 "the program run sent no two reports" reports_at_least 4
until_ok 10 "the window did not return to the idle look after the run" idle_look
sleep 0.3
[[ $(reports) == "$expected" ]] || fail "the reports differ from"$'\n'"$expected"
echo "gui: the controller received:"
sed -n 's/^\(report\|reply\) /  &/p' "$sim_log"

# Keys, pressed through X as the operator presses them.
focus_is() { [[ $(field focus 2) == "$1" ]]; }
# key_focus KEY: presses KEY and prints where the focus went.
key_focus() {
    xdotool key "$1"
    sleep 0.2
    field focus 2
}
arrow_right() {
    local x y w h
    read -r x y w h < <(awk -v n="$1" '$1 == n { print $3, $4, $5, $6; exit }' "$map")
    [[ -n ${h:-} ]] || fail "no control $1 on the screen"
    xdotool mousemove $((x + w - h / 2)) $((y + h / 2)) click 1
}
test_step() {
    local n
    n=$(reports | wc -l)
    "$@"
    until_ok 5 "Test Step sent nothing" reports_at_least $((n + 1))
    until_ok 10 "the window did not return to the idle look after Test Step" idle_look
}

# The duration bar: one click on its right arrow (5 to 6 s), Right three times and Left once
# make 8 s; Home and End go to the ends. Test Step sends the 8 s.
arrow_right sec
until_ok 5 "the duration bar's right arrow did not make 6 s" is sec 7 6
focus_is sec || fail "the click on the duration bar gave it no focus"
xdotool key Right Right Right Left
until_ok 5 "Right three times and Left once did not make 8 s" is sec 7 8
xdotool key End
until_ok 5 "End did not take the duration bar to 45 s" is sec 7 45
xdotool key Home
until_ok 5 "Home did not take the duration bar to 1 s" is sec 7 1
xdotool key Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down Page_Down Left
until_ok 5 "Page Down seven times and Left did not make 7 s" is sec 7 7
xdotool key Right
until_ok 5 "Right did not make 8 s" is sec 7 8
test_step click rn
expected+=$'\n03 04 08 01 64 14 1D 00'

# Five Tabs from Loop stay among the visible controls; Space there checks nothing hidden, and
# Test Step sends the marker 00.
click lp
click lp
until_ok 5 "Loop did not take the focus" focus_is lp
is lp 7 0 || fail "Loop is checked"
visited=()
for _ in 1 2 3 4 5; do visited+=("$(key_focus Tab)"); done
[[ ${visited[*]} == "pwr3 sectxt sec dcw1 frqtxt" ]] ||
    fail "five Tabs from Loop went to: ${visited[*]}"
xdotool key space
sleep 0.2
is Check1 7 0 || fail "Space checked the hidden Last Step box"
# Tab from the status box reaches Test Step, and Space presses it; no tab went into the box.
click dsp
until_ok 5 "the status box did not take the focus" focus_is dsp
[[ $(key_focus Tab) == rn ]] || fail "Tab from the status box went to $(field focus 2), not Test Step"
[[ $(text dsp) != *$'\t'* ]] || fail "Tab typed a tab into the status box"
test_step xdotool key space
expected+=$'\n03 04 08 01 64 14 1D 00'
# Tab and Shift+Tab leave the program box; it takes no tab either.
click prg
until_ok 5 "the program box did not take the focus" focus_is prg
program=$(text prg)
[[ $(key_focus Tab) == lp ]] || fail "Tab from the program box went to $(field focus 2), not Loop"
click prg
[[ $(key_focus shift+Tab) == Command6 ]] ||
    fail "Shift+Tab from the program box went to $(field focus 2), not Run File"
[[ $(text prg) == "$program" ]] || fail "Tab changed the program text"
sleep 0.3
[[ $(reports) == "$expected" ]] || fail "the reports differ from"$'\n'"$expected"

# During a looping run: Tab from the program box to Stop, Tab on, Space. Nothing hidden takes
# the keys: every report is one of the program's two steps. Stop ends the run.
click lp
until_ok 5 "Loop did not take the click" is lp 7 1
before=$(reports | wc -l)
click Command6
until_ok 10 "Run File did not give the busy look" busy_look
until_ok 10 "the looping run sent no two reports" reports_at_least $((before + 2))
click prg
until_ok 5 "the program box did not take the focus during the run" focus_is prg
[[ $(key_focus Tab) == stp ]] || fail "Tab from the program box went to $(field focus 2), not Stop"
after_stop=$(key_focus Tab)
case $after_stop in
Command4 | Command1 | Command3 | upeeprom | Check1 | Command2)
    fail "Tab from Stop went to the hidden $after_stop" ;;
esac
xdotool key space
sleep 0.3
click stp
until_ok 20 "Stop did not end the run" idle_look
is lp 7 0 || fail "Stop left Loop checked"
sleep 0.3
stray=$(reports | tail -n +$((before + 1)) |
    grep -v -x -e '03 01 05 00 64 14 1F 00' -e '03 04 05 01 64 14 1D 00' || true)
[[ -z $stray ]] || fail "reports other than the program's steps during the run: $stray"
echo "gui: keys: Tab and Shift+Tab, the duration bar's keys and Space reached only visible controls"

# Unplugged: the busy look with Stop usable; plugged again: idle.
unplug
until_ok 10 "unplugging did not give the busy look" busy_look
until_ok 5 "the status window does not say disconnected" shows dsp "Disconnected"
plug 2
until_ok 10 "plugging in again did not give the idle look" idle_look

# End Program from its menu.
click pgc
until_ok 5 "the Program menu did not open" eval '[[ -n $(field epg 3) ]]'
click epg
# The program was never saved: End Program asks first, and Discard lets it end.
until_ok 5 "End Program did not ask whether to save the program" eval '[[ -n $(field discardProgram 3) ]]'
click discardProgram
for _ in $(seq 100); do
    kill -0 "$app" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$app" 2>/dev/null && fail "End Program did not end the program"
wait "$app"
rc=$?
((rc == 0)) || fail "kxcontrol exited with status $rc"
if grep -q 'Sanitizer' "$scratch/kxcontrol.log"; then
    fail "kxcontrol reported a sanitizer error"
fi
echo "gui: kxcontrol ended with status 0"
