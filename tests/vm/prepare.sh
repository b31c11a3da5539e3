#!/bin/bash
# Makes the virtual machine's kernel and initramfs in CACHE_DIR, once:
#   CACHE_DIR/vmlinux        the uncompressed kernel (boots directly through its PVH note)
#   CACHE_DIR/initramfs.cpio a static busybox that mounts the host root over 9p and switches to it
#   CACHE_DIR/root/lib/modules/KVER  the kernel's modules, for modprobe -d in the guest
#   CACHE_DIR/kver           the kernel version
# The kernel comes from Debian's linux-image package, unpacked without installing it.
# Exit status 0 when everything is ready, 77 when something needed is missing (the caller skips).
set -euo pipefail

cache=${1:?usage: prepare.sh CACHE_DIR}
PATH=$PATH:/sbin:/usr/sbin
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# The vm tests start side by side: one makes the machine, the others wait for it and use it.
exec 8>"$cache/lock"
flock 8

# What is made depends on this script; a changed script makes it anew.
stamp=$(sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1)
if [[ -s $cache/vmlinux && -s $cache/initramfs.cpio && -s $cache/kver &&
    $(cat "$cache/stamp" 2>/dev/null) == "$stamp" ]]; then
    exit 0
fi

missing() {
    echo "vm: $1" >&2
    exit 77
}

command -v busybox >/dev/null || [[ -x /bin/busybox ]] || missing "busybox-static is not installed"
busybox=$(command -v busybox || echo /bin/busybox)
if [[ $(LC_ALL=C ldd "$busybox" 2>&1 || true) != *"not a dynamic"* ]]; then
    missing "$busybox is not statically linked (install busybox-static)"
fi
command -v depmod >/dev/null || [[ -x /sbin/depmod ]] || missing "kmod is not installed"


work=$(mktemp -d "$cache/prepare.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The kernel package: the one the linux-image-amd64 meta package names.
pkg=$(apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[0-9].*-amd64\)$/\1/p' | head -n1)
[[ -n $pkg ]] || missing "apt cannot name the kernel package behind linux-image-amd64"
(cd "$work" && apt-get download -q "$pkg" >/dev/null 2>&1) || missing "apt-get download $pkg failed"
deb=$(ls "$work"/*.deb)
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
kver=$(ls "$work/root/lib/modules" | head -n1)
[[ -n $kver ]] || missing "no modules in $pkg"

# The compressed image is a boot stub followed by an xz stream holding the ELF vmlinux.
image=$work/root/boot/vmlinuz-$kver
offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$image" | head -n1 | cut -d: -f1)
[[ -n $offset ]] || missing "no xz payload in $image"
tail -c +$((offset + 1)) "$image" | xz -dc --single-stream >"$work/vmlinux" 2>/dev/null || true
[[ $(head -c 4 "$work/vmlinux" | od -An -tx1 | tr -d ' ') == 7f454c46 ]] || missing "unpacking the kernel failed"

depmod -b "$work/root" "$kver"

# The initramfs: busybox, the modules for virtio and 9p in dependency order, and init.
ird=$work/initramfs
mkdir -p "$ird"/{bin,dev,proc,sys,newroot,modules}
cp "$busybox" "$ird/bin/busybox"
: >"$work/insmod.list"
while read -r verb path _; do
    [[ $verb == insmod ]] || continue
    name=$(basename "$path")
    if ! grep -qx "$name" "$work/insmod.list"; then
        cp "$path" "$ird/modules/$name"
        echo "$name" >>"$work/insmod.list"
    fi
done < <(modprobe -d "$work/root" -S "$kver" --show-depends -a virtio_pci 9pnet_virtio 9p)
grep -qx 9p.ko "$work/insmod.list" || missing "the 9p module was not found"

{
    echo '#!/bin/busybox sh'
    echo '/bin/busybox mount -t proc proc /proc'
    echo '/bin/busybox mount -t sysfs sysfs /sys'
    echo '/bin/busybox mount -t devtmpfs devtmpfs /dev'
    while read -r name; do
        echo "/bin/busybox insmod /modules/$name"
    done <"$work/insmod.list"
    cat <<'EOF'
bb=/bin/busybox
$bb mount -t 9p -o trans=virtio,version=9p2000.L,ro,msize=512000,cache=loose hostroot /newroot || exec $bb sh
$bb mount -t tmpfs -o mode=755 tmpfs /newroot/run
# The guest gets a fresh /tmp; the host's stays reachable under /run/host-tmp, for a build
# tree that lives there.
$bb mkdir -p /newroot/run/host-tmp
$bb mount --bind /newroot/tmp /newroot/run/host-tmp
$bb mount -t tmpfs -o mode=1777 tmpfs /newroot/tmp
$bb mkdir -p /newroot/run/vm-out
$bb mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 results /newroot/run/vm-out
$bb mount --move /dev /newroot/dev
$bb mount --move /proc /newroot/proc
$bb mount --move /sys /newroot/sys
exec $bb switch_root /newroot /bin/bash /run/vm-out/job
EOF
} >"$ird/init"
chmod 755 "$ird/init"
(cd "$ird" && find . | "$busybox" cpio -o -H newc 2>/dev/null) >"$work/initramfs.cpio"

# The guest loads only the HID and USB drivers from the package; the rest is not kept.
kernel=$work/root/lib/modules/$kver/kernel
for d in "$kernel"/* "$kernel"/drivers/* "$kernel"/fs/*; do
    case ${d#"$kernel"/} in
    drivers | fs | drivers/hid | drivers/usb | fs/configfs) ;;
    *) rm -rf "$d" ;;
    esac
done
rm -rf "$work/root/usr" "$work/root/boot"
depmod -b "$work/root" "$kver"

rm -rf "$cache/root"
mv "$work/root" "$cache/root"
mv "$work/vmlinux" "$cache/vmlinux"
mv "$work/initramfs.cpio" "$cache/initramfs.cpio"
echo "$kver" >"$cache/kver"
echo "$stamp" >"$cache/stamp"
