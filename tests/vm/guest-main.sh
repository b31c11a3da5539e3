#!/bin/bash
# Runs inside the test virtual machine as its first process (after the initramfs): prepares
# what a desktop session would have, loads the HID drivers (no udevd loads them here), runs the
# command given, and reports its status both in the result share and through the exit port.
out=/run/vm-out
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/run/home
export XDG_RUNTIME_DIR=/run/user/0
mkdir -p "$HOME" /dev/shm /dev/pts "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
chmod 1777 /dev/shm
mount -t tmpfs -o mode=1777 tmpfs /dev/shm
mount -t devpts devpts /dev/pts 2>/dev/null
# devtmpfs leaves out what udev would add; bash's process substitution needs /dev/fd.
ln -sfn /proc/self/fd /dev/fd
ln -sfn /proc/self/fd/0 /dev/stdin
ln -sfn /proc/self/fd/1 /dev/stdout
ln -sfn /proc/self/fd/2 /dev/stderr
hostname kxvm 2>/dev/null
ip link set lo up 2>/dev/null

report() {
    local status=$1
    echo "$status" >"$out/status"
    sync
    # isa-debug-exit: qemu ends with ((value << 1) | 1); 0 is never written, so a status of 0
    # cannot be confused with a guest that never got this far.
    printf "\\x$(printf %02x $((status + 1)))" | dd of=/dev/port bs=1 seek=244 count=1 conv=notrunc status=none
    # Only reached when the port is missing.
    echo o >/proc/sysrq-trigger
    sleep 10
}

{
    echo "guest: kernel $(uname -r), $(nproc) cpus"
    if ! modprobe -d "$kxmods" -a uhid hid-generic; then
        echo "guest: cannot load the HID drivers"
        report 1
    fi
    "$@"
    status=$?
    echo "guest: status $status"
} >"$out/log" 2>&1
report "${status:-1}"
