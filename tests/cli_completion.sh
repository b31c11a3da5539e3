#!/bin/bash
# The bash completion of kxctl, as bash runs it for a command line typed so far:
#   cli_completion.sh COMPLETION_FILE [KXCTL]
# Each case gives the words typed (the last one being completed) and the completions expected.
# With KXCTL, the options completed for each command are the ones its --help lists.
set -u
source "$1" || exit 1
kxctl=${2:+$(realpath "$2")}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/programs"
touch "$scratch/a.kxc" "$scratch/b.kxc" "$scratch/notes.txt" "$scratch/programs/c.kxc"
cd "$scratch" || exit 1

failed=0
# expect "WORDS" "EXPECTED": WORDS as typed, split at blanks ("" for an empty last word).
expect() {
    local line=$1 want=$2 got
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _kxctl kxctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
    if [[ $got == "$want" ]]; then
        echo "ok    [$line] -> $got"
    else
        echo "FAIL  [$line] -> [$got], expected [$want]"
        failed=$((failed + 1))
    fi
}

expect "kxctl " "help history list monitor run set-runtime test-step upload"
expect "kxctl t" "test-step"
expect "kxctl --" "--device --help --quiet --simulate --version"
expect "kxctl --simulate r" "run"
expect "kxctl --device /dev/hidraw0 u" "upload"
expect "kxctl test-step --" "--channels --device --direction --frequency --help --power --quiet --simulate --time"
expect "kxctl test-step --power " "100 25 50 75"
expect "kxctl test-step --power = " "100 25 50 75"
expect "kxctl test-step --direction c" "ccw cw"
expect "kxctl test-step --time 4" "4 40 41 42 43 44 45"
expect "kxctl test-step --frequency 4" "4 40"
expect "kxctl set-runtime 6" "60"
expect "kxctl list --" "--help --json --quiet --simulate"
expect "kxctl run " "a.kxc b.kxc programs"
expect "kxctl run programs/" "programs/c.kxc"
expect "kxctl run a.kxc --" "--device --force --help --loop --quiet --simulate"
expect "kxctl upload --" "--device --force --help --quiet --simulate"
expect "kxctl help " "history list monitor run set-runtime test-step upload"
expect "kxctl monitor --d" "--device"

if [[ -n $kxctl ]]; then
    # The long options of a help text, sorted, "-h, --help" counting as --help.
    options_of() { "$kxctl" "$@" --help | grep -o -- '^  \(-., \)\?--[a-z-]*' | sed 's/.*--/--/' | sort | tr '\n' ' ' | sed 's/ $//'; }
    expect "kxctl --" "$(options_of)"
    for c in list test-step set-runtime run upload monitor; do
        [[ $c == run ]] && prefix="kxctl run a.kxc --" || prefix="kxctl $c --"
        expect "$prefix" "$(options_of "$c")"
    done
fi
exit "$failed"
