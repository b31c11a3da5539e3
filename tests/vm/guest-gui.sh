#!/bin/bash
# The program itself on a simulated controller, inside the test virtual machine:
#   guest-gui.sh SESSION KXCONTROL KX_DEVICE_SIM PROBE_PLUGIN_DIR WM_DELETE PLAIN_COUNTDOWN
# The unchanged kxcontrol runs on an Xvfb display, on Qt's xcb platform with its default (GLib)
# event dispatcher, and is driven with real X input (xdotool); the kxprobe plugin tells where
# each control is and what it shows. kx-device-sim's log must show exactly the reports the
# operator's actions call for. Each SESSION is one run of the program, in a machine of its own:
#   keys    the reports that the controls and keys send, and End Program
#   clicks  idling, and clicks on a setting during waits for replies that never come
#   stop    Stop during a step, what a silent wait costs, and a close request during it
set -u
session=$1
kxcontrol=$2
sim=$3
plugins=$4
wm_delete=$5
plain=$6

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
    for log in "$scratch"/sim*.log "$scratch"/kxcontrol.log "$scratch"/plain.log; do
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

# until_ok SECONDS WHAT COMMAND...: waits, without spinning hard, until COMMAND succeeds, and
# fails with WHAT when it does not in time. SECONDS is ample for the emulated processor on a
# quiet host; on a busy one (two cores, other builds beside the machine) starting Xvfb alone
# took over 10 s, so each limit is given four times. None of them measures the program: that is
# done with the figures below. wait_until SECONDS COMMAND... waits the same and only says
# whether COMMAND succeeded in time.
patience=4
wait_until() {
    local end=$((SECONDS + $1 * patience))
    shift
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.05
    done
}
until_ok() {
    local limit=$1 what=$2
    shift 2
    wait_until "$limit" "$@" || fail "$what"
}
is() { [[ $(field "$1" "$2") == "$3" ]]; }
shows() { [[ $(text "$1") == *"$2"* ]]; }
idle_look() { is Command7 2 1 && is Command6 2 1 && is stp 2 0; }
# idle_after_report N WHAT: waits for the controller's Nth report, then for the idle look in a
# map written after the report. The window puts on the busy look before it sends, but the probe
# writes the map 20 ms after a change: the map read just after the report may still be the one
# from before the click, idle. A map is taken when it is newer than the simulator's log was when
# the report was seen: the log then ends with the report or its reply. A map written after the
# report was seen is newer; so is one written before it, when a short step was sent, answered
# and over before the test saw the report.
idle_after_report() {
    until_ok 5 "$2 sent nothing" reports_at_least "$1"
    touch -r "$sim_log" "$scratch/report-seen"
    until_ok 10 "the window did not return to the idle look after $2" \
        eval '[[ $map -nt $scratch/report-seen ]] && idle_look'
}
busy_look() { is Command7 2 0 && is Command6 2 0 && is stp 2 1; }
# rect_of NAME: the control's x, y, width and height on the screen, from the probe's map.
rect_of() { awk -v n="$1" '$1 == n { print $3, $4, $5, $6; exit }' "$map"; }

click() {
    local x y w h
    read -r x y w h < <(rect_of "$1")
    [[ -n ${h:-} ]] || fail "no control $1 on the screen"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
# click_in_dialog NAME: clicks NAME, a button of one of the window's dialogs ("KX Control"), once
# the X server shows that dialog under the button's middle. The probe lists the buttons as soon
# as Qt shows the dialog; the server maps its window after that, and a click that comes first
# goes to the window below it, which the modal dialog blocks. On a busy host a click on Stop,
# whose question had taken 14 s to come, went nowhere, most likely so.
dialog_under() {
    local x y w h under
    read -r x y w h < <(rect_of "$1")
    [[ -n ${h:-} ]] || return 1
    xdotool mousemove $((x + w / 2)) $((y + h / 2))
    under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    [[ -n $under ]] && xdotool search --onlyvisible --name '^KX Control' | grep -qx "$under"
}
click_in_dialog() {
    until_ok 10 "the dialog holding $1 is not on the screen under it" dialog_under "$1"
    click "$1"
}

# plug NAME [SIM_OPTIONS...]: a new simulated controller, logged in sim-NAME.log; by default
# it answers a thousand times faster than a real one.
plug() {
    local log=$scratch/sim-$1.log
    shift
    (($#)) || set -- --time-scale 0.001
    "$sim" "$@" >"$log" 2>&1 &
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

# The program's temporary files go to a folder of the test's own, where they can be looked for.
mkdir -m 700 "$scratch/tmp"
start_kxcontrol() {
    rm -f "$map"
    env -u QT_NO_GLIB TMPDIR="$scratch/tmp" KX_PROBE_FILE="$map" QT_PLUGIN_PATH="$plugins" \
        QT_QPA_GENERIC_PLUGINS=kxprobe QT_QPA_PLATFORM=xcb \
        "$kxcontrol" >>"$scratch/kxcontrol.log" 2>&1 &
    app=$!
    pids+=("$app")
    until_ok 20 "the window did not appear" test -s "$map"
}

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

ended_well() {
    wait "$app"
    local rc=$?
    ((rc == 0)) || fail "kxcontrol exited with status $rc"
    if grep -q 'Sanitizer' "$scratch/kxcontrol.log"; then
        fail "kxcontrol reported a sanitizer error"
    fi
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }
ms_since() { echo $(($(now_ms) - $1)); }
tick=$(getconf CLK_TCK)

# snapshot PID: one line per thread: tid, CPU time in ns (the scheduler's own count, from
# schedstat; the CPU ticks of stat are 10 ms coarse), voluntary and involuntary context switches,
# name.
snapshot() {
    local t comm ns vol nonvol
    for t in "/proc/$1/task/"*; do
        read -r ns _ <"$t/schedstat" 2>/dev/null || continue
        comm=$(<"$t/comm") 2>/dev/null || continue
        vol=$(awk '$1 == "voluntary_ctxt_switches:" { print $2 }' "$t/status" 2>/dev/null)
        nonvol=$(awk '$1 == "nonvoluntary_ctxt_switches:" { print $2 }' "$t/status" 2>/dev/null)
        echo "${t##*/} $ns ${vol:-0} ${nonvol:-0} ${comm// /_}"
    done
}
# process_ticks PID: the CPU ticks of the whole process, its ended threads included.
process_ticks() {
    local stat f
    stat=$(<"/proc/$1/stat")
    read -r -a f <<<"${stat##*) }"
    echo $((f[11] + f[12]))
}
# per_thread BEFORE AFTER SECONDS: each thread's CPU and context switches per second between two
# snapshots; the last line is "total CPU_MS VOLUNTARY_PER_S".
per_thread() {
    awk -v secs="$3" '
        NR == FNR { cpu[$1] = $2; vol[$1] = $3; nonvol[$1] = $4; next }
        {
            c = ($2 - cpu[$1]) / 1e6
            v = ($3 - vol[$1]) / secs
            n = ($4 - nonvol[$1]) / secs
            printf "gui:   %-16s tid %6d  CPU %6.1f ms  voluntary %6.1f/s  involuntary %6.1f/s\n", $5, $1, c, v, n
            tc += c; tv += v
        }
        END { printf "total %.1f %.1f\n", tc, tv }' "$1" "$2"
}
# cpu_over_5s PID NAME: what the process uses in the next 5 s. Sets cpu_ms (the whole process,
# by its ticks) and threads_ms (its threads, by the scheduler's count), and leaves per_thread's
# lines in $scratch/NAME.
cpu_over_5s() {
    local ticks0 ticks1
    ticks0=$(process_ticks "$1")
    snapshot "$1" >"$scratch/$2.0"
    sleep 5
    ticks1=$(process_ticks "$1")
    snapshot "$1" >"$scratch/$2.1"
    per_thread "$scratch/$2.0" "$scratch/$2.1" 5 >"$scratch/$2"
    read -r _ threads_ms _ < <(grep '^total' "$scratch/$2")
    cpu_ms=$(((ticks1 - ticks0) * 1000 / tick))
}

# ---- The first session: the window, its reports and its keys. ----
session_keys() {
    start_kxcontrol

    # The window runs on GLib's event dispatcher, as on a desktop.
    until_ok 5 "the probe did not name the event dispatcher" eval '[[ -n $(field eventDispatcher 2) ]]'
    echo "gui: event dispatcher $(field eventDispatcher 7)"
    is eventDispatcher 2 1 || fail "the window does not run on GLib's event dispatcher"

    # No controller: everything but the settings waits.
    until_ok 5 "no disabled look without a controller" is Command7 2 0
    shows dsp "Disconnected" || fail "the status window does not say disconnected"

    # Plugged: the idle look and the connection line.
    plug 1
    until_ok 10 "plugging the controller did not enable the commands" idle_look
    until_ok 5 "the status window does not say connected" shows dsp "Connected "


    # A two-step program: the settings at start, then the changed ones.
    save_step
    change_settings
    save_step
    echo "gui: program text:"
    text prg | tr "\r" "\n" | grep -v "^$"
    [[ -z $(reports) ]] || fail "reports sent though no command was given"

    # Test Step sends the current settings; the device's reply shows in the status window. Its
    # busy look lasts the 1 s hold, which a busy host's probe and polling can miss altogether:
    # what is waited for is the report, then the idle look.
    click rn
    idle_after_report 1 "Test Step"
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
    # key_focus KEY: presses KEY and prints where the focus went: once the map shows it gone
    # from where it was, or where it still is after the time allowed.
    key_focus() {
        local before
        before=$(field focus 2)
        xdotool key "$1"
        wait_until 5 eval '! focus_is "$before"'
        field focus 2
    }
    arrow_right() {
        local x y w h
        read -r x y w h < <(rect_of "$1")
        [[ -n ${h:-} ]] || fail "no control $1 on the screen"
        xdotool mousemove $((x + w - h / 2)) $((y + h / 2)) click 1
    }
    test_step() {
        local n
        n=$(reports | wc -l)
        "$@"
        idle_after_report $((n + 1)) "Test Step"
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
    # A map written between the two clicks shows Loop focused and checked.
    until_ok 5 "Loop did not take the focus, or is checked" eval 'focus_is lp && is lp 7 0'
    visited=()
    for _ in 1 2 3 4 5; do visited+=("$(key_focus Tab)"); done
    [[ ${visited[*]} == "pwr3 sectxt sec dcw1 frqtxt" ]] ||
        fail "five Tabs from Loop went to: ${visited[*]}"
    xdotool key space
    sleep 0.2
    # The Last Step box is hidden, so the probe may not list it: it must not read checked where it
    # does, and the Test Step below carries its marker (00 when unchecked) either way.
    [[ $(field Check1 7) != 1 ]] || fail "Space checked the hidden Last Step box"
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
    until_ok 5 "the program box did not take the focus again" focus_is prg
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
    click_in_dialog discardProgram
    for _ in $(seq $((100 * patience))); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$app" 2>/dev/null && fail "End Program did not end the program"
    ended_well
    echo "gui: kxcontrol ended with status 0"
    unplug
}

# ---- What a wait costs, and what reaches the window during one. ----

# Idling, and clicks on a setting during waits for replies that never come.
session_clicks() {
    start_kxcontrol
    until_ok 5 "no disabled look without a controller" is Command7 2 0
    plug idle
    until_ok 10 "plugging the controller did not enable the commands" idle_look

    # Idle with the controller attached: the process should sleep, at most one wake-up a second.
    # The probe holds still while the process is measured (kxprobe.cpp).
    sleep 1
    touch "$map.hold"
    snapshot "$app" >"$scratch/idle0"
    # The main thread has handled the window's start and the plug: its count cannot read 0.
    awk -v p="$app" '$1 == p && $3 > 0 { ok = 1 } END { exit !ok }' "$scratch/idle0" ||
        fail "the context switches of the main thread could not be read"
    sleep 10
    snapshot "$app" >"$scratch/idle1"
    rm "$map.hold"
    echo "gui: 10 s idle with the controller attached, per thread:"
    per_thread "$scratch/idle0" "$scratch/idle1" 10 >"$scratch/idle"
    grep -v '^total' "$scratch/idle"
    read -r _ _ idle_wakes < <(grep '^total' "$scratch/idle")
    echo "gui: idle: $idle_wakes voluntary context switches a second in all"
    awk -v w="$idle_wakes" 'BEGIN { exit !(w <= 1.0) }' ||
        fail "the idle process woke $idle_wakes times a second (at most 1)"

    # A program of one 45 s step for the waits that follow, each ended by an unplug long before
    # the run would give up on the reply (the step and 10 s); the settings then say 1 s, so
    # that each Test Step below holds for one second only.
    click sec
    until_ok 5 "the duration bar did not take the focus" eval '[[ $(field focus 2) == sec ]]'
    xdotool key End
    until_ok 5 "End did not take the duration bar to 45 s" is sec 7 45
    save_step
    click sec
    until_ok 5 "the duration bar did not take the focus" eval '[[ $(field focus 2) == sec ]]'
    xdotool key Home
    until_ok 5 "Home did not take the duration bar to 1 s" is sec 7 1
    unplug

    # A click on a setting shortly after Run File, while the run waits for a reply that never
    # comes, takes effect: the Test Step after the run carries it. The two clicks go out as one X
    # input sequence with the delay between them; the run is ended by unplugging the controller.
    clicks() { # NAME DELAY NAME: the centres of two controls, clicked DELAY seconds apart
        local a b
        read -r -a a < <(awk -v n="$1" '$1 == n { print $3 + int($5 / 2), $4 + int($6 / 2); exit }' "$map")
        read -r -a b < <(awk -v n="$3" '$1 == n { print $3 + int($5 / 2), $4 + int($6 / 2); exit }' "$map")
        ((${#a[@]} == 2 && ${#b[@]} == 2)) || fail "no control $1 or $3 on the screen"
        xdotool mousemove "${a[@]}" click 1 sleep "$2" mousemove "${b[@]}" click 1
    }
    message_shown() { [[ -n $(field noAnswerMessage 3) ]]; }
    message_gone() { [[ -z $(field noAnswerMessage 3) ]]; }
    # Six runs with the click 0.1 to 0.3 s after Run File, each on a fresh controller: a click
    # lost during a wait shows in the first run that loses it.
    repeats=6
    plug silent-0 --no-answer
    until_ok 10 "plugging the controller did not enable the commands" idle_look
    for ((i = 0; i < repeats; i++)); do
        delay=$(awk -v i="$i" -v n="$repeats" 'BEGIN { printf "%.3f", 0.1 + 0.2 * i / (n - 1) }')
        is pwr0 7 1 || fail "repeat $i: 25 % is not chosen at the start"
        sent=$(reports | wc -l)
        clicks Command6 "$delay" pwr3
        until_ok 5 "repeat $i: Run File sent no Run Step" reports_at_least $((sent + 1))
        until_ok 5 "repeat $i: the click on 100 % $delay s after Run File did not take" is pwr3 7 1
        busy_look || fail "repeat $i: the run did not wait for its reply"
        unplug
        until_ok 10 "repeat $i: the unplug did not end the run" message_shown
        shows noAnswerMessage "unplugged" || fail "repeat $i: the run ended with another message"
        click_in_dialog noAnswerMessage.OK
        until_ok 5 "repeat $i: the message did not close" message_gone
        # The next controller takes this repeat's Test Step and the next repeat's run.
        plug "silent-$((i + 1))" --no-answer
        until_ok 10 "repeat $i: plugging again did not give the idle look" idle_look
        click rn
        idle_after_report 1 "repeat $i: Test Step"
        [[ $(reports) == "03 04 "* ]] ||
            fail "repeat $i: Test Step after the run sent $(reports), not 100 % (03 04 ...)"
        click pwr0
        until_ok 5 "repeat $i: 25 % did not take the click" is pwr0 7 1
    done
    unplug
    echo "gui: a click on 100 % 0.1 to 0.3 s after Run File took effect in $repeats of $repeats runs"
}

# Stop during a step, a silent wait, and a close request during it.
session_stop() {
    start_kxcontrol
    until_ok 5 "no disabled look without a controller" is Command7 2 0
    # Stop during a 20 s step on a controller that keeps real time: Stop looks disabled at once,
    # long before the step's reply, which is still awaited, and no further step is sent. The
    # step is long enough that the bound on "at once" has room on a busy machine and still lies
    # far before the reply.
    plug timed --time-scale 1
    until_ok 10 "plugging the controller did not enable the commands" idle_look
    click Command11
    until_ok 5 "Clear did not clear the program" eval '[[ $(text prg) != *"001  :"* ]]'
    sec_x=$(($(field sec 3) + $(field sec 5) - 4))
    sec_y=$(($(field sec 4) + $(field sec 6) / 2))
    xdotool mousemove "$sec_x" "$sec_y" click 1
    until_ok 5 "the duration scroll bar did not go to 6 s" is sec 7 6
    xdotool key --delay 50 Right Right Right Right Right Right Right Right Right Right Right Right \
        Right Right
    until_ok 5 "Right fourteen times did not make 20 s" is sec 7 20
    save_step
    save_step
    t_run=$(now_ms)
    click Command6
    until_ok 5 "Run File did not give the busy look" busy_look
    until_ok 5 "Run File sent no Run Step" reports_at_least 1
    [[ $(reports) == "03 01 14 "* ]] || fail "the step sent is not of 20 s: $(reports)"
    t_stop=$(now_ms)
    click stp
    # A Stop that waits for the step's reply looks disabled only when the step ends; at once is
    # well within that, however slow the machine's clicks and drawing are.
    until_ok 15 "Stop did not look disabled" is stp 2 0
    stop_ms=$(ms_since "$t_stop")
    echo "gui: Stop clicked $((t_stop - t_run)) ms into the step looked disabled after $stop_ms ms"
    ! grep -q '^reply ' "$sim_log" || fail "Stop looked disabled only after the step's reply"
    # Seen: 460 to 610 ms on a quiet host, up to 2,831 ms on two host cores busy with other work.
    ((stop_ms <= 6000)) || fail "Stop looked disabled only after $stop_ms ms (at most 6000)"
    until_ok 40 "the run did not end after the step" idle_look
    run_ms=$(ms_since "$t_run")
    echo "gui: the run ended $run_ms ms after Run File"
    ((run_ms >= 20000)) || fail "the run ended after $run_ms ms, before its step's 20 s"
    grep -q '^reply ' "$sim_log" || fail "the run ended without the step's reply"
    sleep 1
    (($(reports | wc -l) == 1)) || fail "steps were sent after Stop: $(reports)"
    is lp 7 0 || fail "Loop is checked after Stop"

    # A program of one 45 s step, which leaves the measuring and the close request below ample
    # time before the run gives up on the reply (the step and 10 s).
    click Command11
    until_ok 5 "Clear did not clear the program" eval '[[ $(text prg) != *"001  :"* ]]'
    xdotool mousemove "$sec_x" "$sec_y" click 1
    until_ok 5 "the duration scroll bar did not go to 21 s" is sec 7 21
    xdotool key End
    until_ok 5 "End did not take the duration bar to 45 s" is sec 7 45
    save_step
    unplug

    # A silent wait: the whole process over 5 s while the step is counted down, and then a close
    # from the window manager.
    plug silent --no-answer
    until_ok 10 "plugging the controller did not enable the commands" idle_look
    click Command6
    until_ok 5 "Run File sent no Run Step" reports_at_least 1
    until_ok 5 "Run File did not give the busy look" busy_look
    sleep 0.5
    touch "$map.hold"
    cpu_over_5s "$app" wait
    wait_ms=$cpu_ms
    rm "$map.hold"
    echo "gui: 5 s waiting for a reply that does not come, per thread:"
    grep -v '^total' "$scratch/wait"
    echo "gui: the whole process used $wait_ms ms of CPU in 5 s ($(awk -v m="$wait_ms" 'BEGIN { printf "%.2f", m / 50 }') % of a core); its threads ran $threads_ms ms by the scheduler's count"
    # A wait that spins uses the whole 5 s (14,900 ms were counted for one, 4,690 ms in 4 s for
    # the old nested wait); one that sleeps, the countdown's once a second: 30 to 50 ms on a
    # quiet host, 140 to 180 ms counted in the guest on two host cores busy with other work.
    ((wait_ms < 500)) || fail "the wait cost $wait_ms ms of CPU in 5 s (under 10 % of a core: 500 ms)"

    temp_files() { compgen -G "$scratch/tmp/kxcontrol-program-*.txt"; }
    temp_files >/dev/null || fail "no temporary program file during the run"
    window=$(xdotool search --onlyvisible --name 'KX Version' | head -n1)
    [[ -n $window ]] || fail "the window was not found on the display"
    sent=$(reports | wc -l)
    t_close=$(now_ms)
    "$wm_delete" "$window" || fail "the close request could not be sent"
    # The window answers the request at once, during the wait, by asking whether to stop the run.
    # The question is about the run, so it shows that the request was taken while the run
    # waited: a window that takes it only after the wait asks nothing about a run. How soon it
    # comes is the machine's as much as the program's: sending the request (a new X client)
    # and seeing the question took 0.3 s on a quiet host and up to 15.7 s on a busy one.
    until_ok 10 "the close request did not ask whether to stop the run" \
        eval '[[ -n $(field stopCommand 3) ]]'
    ask_ms=$(ms_since "$t_close")
    echo "gui: a close request during the wait asked whether to stop the run after $ask_ms ms"
    ((ask_ms <= 40000)) || fail "the close request was answered after $ask_ms ms (at most 40000)"
    click_in_dialog stopCommand
    t_stop=$(now_ms)
    # The program was typed, never saved: the next question is answered Discard.
    until_ok 5 "closing did not ask whether to save the program" \
        eval '[[ -n $(field discardProgram 3) ]]'
    click_in_dialog discardProgram
    t_discard=$(now_ms)
    # A program that waits for the reply before it ends runs on for the rest of the 45 s step.
    while kill -0 "$app" 2>/dev/null && (($(ms_since "$t_discard") < 30000)); do
        sleep 0.02
    done
    close_ms=$(ms_since "$t_discard")
    kill -0 "$app" 2>/dev/null && fail "the program still runs 30 s after the close was confirmed"
    echo "gui: the program ended $close_ms ms after the last answer ($(ms_since "$t_stop") ms after Stop)"
    ((close_ms <= 15000)) || fail "the program ended $close_ms ms after the last answer (at most 15000)"
    ended_well
    (($(reports | wc -l) == sent)) || fail "reports were sent after the close request: $(reports)"
    if temp_files; then
        fail "the temporary program file is left behind"
    fi
    echo "gui: nothing was sent after the close, and the temporary program file is gone"

    # The same countdown drawn by plain Qt on the same display, with Qt's defaults: its label's
    # text and progress bar's value set once a second. What that costs in this machine is the
    # floor of the program's wait above; it is shown beside it, not checked.
    "$plain" >"$scratch/plain.log" 2>&1 &
    plain_pid=$!
    pids+=("$plain_pid")
    until_ok 20 "the plain countdown's window did not appear" grep -q '^shown' "$scratch/plain.log"
    sleep 1.5
    cpu_over_5s "$plain_pid" plain
    plain_ms=$cpu_ms
    kill "$plain_pid"
    echo "gui: plain Qt counting down the same way used $plain_ms ms of CPU in 5 s ($(awk -v m="$plain_ms" 'BEGIN { printf "%.2f", m / 50 }') % of a core); its threads ran $threads_ms ms by the scheduler's count"
}

case $session in
keys) session_keys ;;
clicks) session_clicks ;;
stop) session_stop ;;
*) fail "no session $session (keys, clicks or stop)" ;;
esac
