#!/bin/bash
# Boots the test virtual machine and runs one command in it, as root, on the host's own files:
#   run-vm.sh CACHE_DIR TIMEOUT_SECONDS COMMAND [ARGS...]
# The host's root file system is the guest's (read-only); /tmp, /run and HOME are fresh tmpfs.
# The command's status is returned when the guest's report and qemu's exit status agree; 77
# means the machine cannot run here (said in one line); anything else is a failure.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cache=${1:?usage: run-vm.sh CACHE_DIR TIMEOUT COMMAND...}
limit=${2:?usage: run-vm.sh CACHE_DIR TIMEOUT COMMAND...}
shift 2
[[ $# -gt 0 ]] || {
    echo "usage: run-vm.sh CACHE_DIR TIMEOUT COMMAND..." >&2
    exit 2
}

skip() {
    echo "vm: skipped: $1"
    exit 77
}

qemu=$(command -v qemu-system-x86_64) || skip "qemu-system-x86_64 is not installed (scripts/vm-deps)"
bios=/usr/share/qemu/qboot.rom
[[ -r $bios ]] || skip "$bios is missing (qemu-system-x86)"
"$here/prepare.sh" "$cache" >&2
rc=$?
[[ $rc -eq 0 ]] || {
    [[ $rc -eq 77 ]] && skip "no kernel for the machine"
    exit "$rc"
}

cache=$(cd "$cache" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
{
    # The guest has a fresh /tmp: folders of the host's /tmp that the job needs are put back.
    for p in "$PWD" "$here" "$@"; do
        [[ $p == /tmp/?* ]] || continue
        top=${p#/tmp/}
        top=${top%%/*}
        printf 'mkdir -p /tmp/%q && mount --bind /run/host-tmp/%q /tmp/%q\n' "$top" "$top" "$top"
    done | sort -u
    printf 'cd %q 2>/dev/null\n' "$PWD"
    printf 'exec /bin/bash %q' "$here/guest-main.sh"
    printf ' %q' "$@"
    printf '\n'
} >"$out/job"

start=$(date +%s%N)
timeout --kill-after=5 "$limit" "$qemu" \
    -accel tcg -M q35 -cpu "${KX_VM_CPU:-qemu64,+rdrand}" -smp 2 -m 1536 \
    -bios "$bios" -nodefaults -vga none -display none -no-reboot \
    -kernel "$cache/vmlinux" -initrd "$cache/initramfs.cpio" \
    -append "console=ttyS0 quiet panic=-1 kxmods=$cache/root" \
    -serial "file:$out/console" \
    -device isa-debug-exit,iobase=0xf4,iosize=0x04 \
    -fsdev local,id=fs1,path=/,security_model=none,readonly=on,multidevs=remap \
    -device virtio-9p-pci,fsdev=fs1,mount_tag=hostroot \
    -fsdev local,id=fs2,path="$out",security_model=none,multidevs=remap \
    -device virtio-9p-pci,fsdev=fs2,mount_tag=results
qrc=$?
took_ms=$((($(date +%s%N) - start) / 1000000))
took=$((took_ms / 1000)).$(printf %03d $((took_ms % 1000)))

[[ -f $out/log ]] && cat "$out/log"
if [[ $qrc -eq 124 || $qrc -eq 137 ]]; then
    echo "vm: no result within ${limit} s; console:"
    tail -n 40 "$out/console"
    exit 1
fi
if [[ ! -s $out/status ]]; then
    echo "vm: the guest reported nothing (qemu status $qrc); console:"
    tail -n 40 "$out/console"
    exit 1
fi
status=$(<"$out/status")
if [[ $qrc -ne $(((((status + 1) << 1) | 1) & 255)) ]]; then
    echo "vm: the guest wrote status $status but qemu exited with $qrc; console:"
    tail -n 40 "$out/console"
    exit 1
fi
echo "vm: guest finished with status $status after ${took} s"
exit "$status"
