#!/usr/bin/env bash
# Checks the Debian package of kxcontrol: its control fields and dependencies, its file list and
# modes, the copyright file, changelog and man pages, the desktop entry, the AppStream metainfo,
# the udev rule, the maintainer scripts (with a stand-in udevadm), the libraries of its binaries,
# and lintian's verdict where Debian's lintian is installed. It also installs the package with
# dpkg -i into a throwaway root with a database of its own (never this machine's), starts the
# installed programs there, and removes the package again.
#
# VERSION is the package's, with its revision (1.0.2-1).
# usage: packaging/test-package.sh VERSION BUILD_DIR [CPACK]   build the package from a built tree
#        packaging/test-package.sh VERSION FILE.deb            check a package built before
set -euo pipefail

if [ $# -lt 2 ]; then
    sed -n '10,11p' "$0" >&2
    exit 2
fi
version=$1
from=$2
cpack=${3:-cpack}
app_id=org.kxcontrol.kxcontrol

failures=0
ok() { echo "ok    $*"; }
bad() {
    echo "FAIL  $*"
    failures=$((failures + 1))
}
skip() { echo "skip  $*"; }
# check DESCRIPTION COMMAND...: runs the command quietly, shows its output when it fails.
check() {
    local what=$1 out
    shift
    if out=$("$@" 2>&1); then
        ok "$what"
    else
        bad "$what"
        [ -z "$out" ] || printf '%s\n' "$out" | sed 's/^/      /'
    fi
}

work=$(mktemp -d)
cleanup() {
    rm -rf "$work"
}
trap cleanup EXIT

# --- the package file -------------------------------------------------------------------------
if [ -f "$from" ]; then
    deb=$from
else
    if ! "$cpack" --config "$from/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
        cat "$work/cpack.log"
        bad "cpack builds the package"
        exit 1
    fi
    deb=$(find "$work/out" -maxdepth 1 -name '*.deb')
fi
arch=$(dpkg --print-architecture)
if [ "$(basename "$deb")" = "kxcontrol_${version}_${arch}.deb" ]; then
    ok "package file $(basename "$deb")"
else
    bad "package file is named kxcontrol_${version}_${arch}.deb, not $(basename "$deb")"
fi

# --- control fields ---------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kxcontrol ] && ok "Package: kxcontrol" || bad "Package: $(field Package)"
[ "$(field Version)" = "$version" ] && ok "Version: $version" || bad "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] && ok "Architecture: $arch" ||
    bad "Architecture: $(field Architecture)"
maintainer=$(field Maintainer)
if [[ $maintainer =~ ^[^\<\>]+\ \<[^@\<\>\ ]+@[^@\<\>\ ]+\>$ ]]; then
    ok "Maintainer: $maintainer"
else
    bad "Maintainer is not \"Name <address>\": $maintainer"
fi
homepage=$(field Homepage)
[[ $homepage == https://* ]] && ok "Homepage: $homepage" || bad "Homepage: ${homepage:-missing}"
depends=$(field Depends)
echo "      Depends: $depends"
# has_dep NAME: NAME is one of the packages in Depends (with or without a version).
has_dep() { printf '%s\n' "$depends" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | grep -qx "$1"; }
for p in qt6-qpa-plugins libqt6widgets6 libhidapi-hidraw0 libudev1 fonts-dejavu-core \
    fonts-dejavu-extra; do
    has_dep "$p" && ok "depends on $p" || bad "Depends lacks $p"
done
recommends=$(field Recommends)
echo "      Recommends: $recommends"
# bash-completion loads kxctl's completion; udev applies the rule; on a Wayland desktop Qt
# needs its Wayland platform, or it falls back to XWayland unasked.
for p in udev bash-completion qt6-wayland; do
    printf '%s\n' "$recommends" | tr ',|' '\n\n' | sed 's/(.*//; s/ //g' | grep -qx "$p" &&
        ok "recommends $p" || bad "Recommends lacks $p"
done

# --- file list and modes ----------------------------------------------------------------------
expected=$(
    sort <<EOF
./usr/bin/kx-device-sim
./usr/bin/kxcontrol
./usr/bin/kxctl
./usr/lib/udev/rules.d/70-kxcontrol.rules
./usr/share/applications/$app_id.desktop
./usr/share/bash-completion/completions/kxctl
./usr/share/doc/kxcontrol/README.md
./usr/share/doc/kxcontrol/changelog.Debian.gz
./usr/share/doc/kxcontrol/copyright
./usr/share/doc/kxcontrol/docs/timeline.png
./usr/share/doc/kxcontrol/docs/window-run.png
./usr/share/doc/kxcontrol/docs/window.png
./usr/share/icons/hicolor/scalable/apps/$app_id.svg
./usr/share/man/man1/kx-device-sim.1.gz
./usr/share/man/man1/kxcontrol.1.gz
./usr/share/man/man1/kxctl.1.gz
./usr/share/metainfo/$app_id.metainfo.xml
./usr/share/mime/packages/$app_id.xml
EOF
)
listing=$(dpkg-deb -c "$deb")
files=$(printf '%s\n' "$listing" | awk '$1 !~ /^d/ { print $6 }' | sort)
if [ "$files" = "$expected" ]; then
    ok "file list ($(printf '%s\n' "$files" | wc -l) files)"
else
    bad "file list differs from the expected one (< expected, > in the package):"
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$files") | grep '^[<>]' | sed 's/^/      /'
fi
modes=$(printf '%s\n' "$listing" | awk '
    $2 != "root/root" { print "owner " $2 ": " $6 }
    substr($1, 9, 1) == "w" { print "world-writable: " $6 }
    $1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" { print $1 ": " $6 }
    $1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" { print $1 ": " $6 }')
[ -z "$modes" ] && ok "owners root/root, modes 755 (bin) and 644, nothing world-writable" || {
    bad "owners or modes:"
    printf '%s\n' "$modes" | sed 's/^/      /'
}

root=$work/root
ctrl=$work/control
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$ctrl"

# --- copyright, changelog, man pages --------------------------------------------------------
doc=$root/usr/share/doc/kxcontrol
# The copyright file in the machine-readable format: the Format line, Files stanzas with their
# Copyright and License, and every license they name spelled out in a stanza of its own.
copyright_faults=$(awk '
    function end_stanza() {
        if (n == 0) return
        if (header) {
            if (f["Format"] !~ /^https:\/\/www\.debian\.org\/doc\/packaging-manuals\/copyright-format\/1\.0\/?$/)
                print "the header has no Format line of copyright-format 1.0"
            header = 0
        } else if ("Files" in f) {
            files++
            if (!("Copyright" in f)) print "Files: " f["Files"] " has no Copyright"
            if (!("License" in f)) print "Files: " f["Files"] " has no License"
            else if (!("License" in text)) need[f["License"]] = 1
        } else if ("License" in f) {
            if ("License" in text) given[f["License"]] = 1
            else print "License: " f["License"] " stands alone without its text"
        } else {
            print "a stanza with neither Files nor License"
        }
        delete f; delete text; n = 0; last = ""
    }
    BEGIN { header = 1 }
    /^[ \t]*$/ { end_stanza(); next }
    /^[ \t]/ { if (last != "") text[last] = 1; next }
    {
        key = $0; sub(/:.*/, "", key)
        value = $0; sub(/^[^:]*:[ \t]*/, "", value)
        f[key] = value; last = key; n++
    }
    END {
        end_stanza()
        if (!files) print "no Files stanza"
        for (l in need) if (!(l in given)) print "the license " l " is not spelled out"
    }' "$doc/copyright")
[ -z "$copyright_faults" ] && ok "copyright file in the machine-readable format (DEP-5)" || {
    bad "copyright file:"
    printf '%s\n' "$copyright_faults" | sed 's/^/      /'
}
grep -qF "Upstream-Contact: $maintainer" "$doc/copyright" &&
    ok "copyright names the maintainer as upstream contact" ||
    bad "copyright's Upstream-Contact is not the Maintainer field"
if gzip -t "$doc/changelog.Debian.gz" 2>/dev/null; then
    zcat "$doc/changelog.Debian.gz" >"$work/changelog"
    cl_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) || true
    cl_maint=$(dpkg-parsechangelog -l "$work/changelog" -S Maintainer 2>&1) || true
    [ "$cl_version" = "$version" ] && ok "changelog.Debian.gz parses, its last entry is $version" ||
        bad "changelog.Debian.gz: last entry $cl_version, not $version"
    [ "$cl_maint" = "$maintainer" ] && ok "changelog signed by the Maintainer" ||
        bad "changelog signed by $cl_maint, not $maintainer"
else
    bad "changelog.Debian.gz is not gzip data"
fi
for page in kxcontrol kx-device-sim; do
    man_file=$root/usr/share/man/man1/$page.1.gz
    if ! gzip -t "$man_file" 2>/dev/null; then
        bad "man page $page.1.gz is not gzip data"
        continue
    fi
    # As lintian reads a man page: groff's warnings are faults.
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man_file" 2>&1 >/dev/null) || true
    rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$man_file" 2>/dev/null | col -b) || true
    if [ -n "$warnings" ]; then
        bad "man page $page: groff warns:"
        printf '%s\n' "$warnings" | sed 's/^/      /'
    elif ! printf '%s\n' "$rendered" | grep -q "^NAME" ||
        ! printf '%s\n' "$rendered" | grep -Eq "^ +$page +- "; then
        bad "man page $page has no NAME section naming $page"
    else
        ok "man page $page.1 renders without warnings"
    fi
done
LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$root/usr/share/man/man1/kxcontrol.1.gz" 2>/dev/null |
    col -b | grep -q -- '--simulate' &&
    ok "kxcontrol.1 tells --simulate" || bad "kxcontrol.1 does not tell --simulate"

# --- desktop entry and icon -------------------------------------------------------------------
desktop=$root/usr/share/applications/$app_id.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
    ok "desktop-file-validate $app_id.desktop"
else
    bad "desktop-file-validate $app_id.desktop:"
    printf '%s\n' "$out" | sed 's/^/      /'
fi
exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_cmd" ] && ok "Exec=$exec_cmd is in the package" ||
    bad "Exec=$exec_cmd is not an executable of the package"
icon=$(sed -n 's/^Icon=//p' "$desktop")
svg=$root/usr/share/icons/hicolor/scalable/apps/$icon.svg
if [ -f "$svg" ] && grep -q '<svg[ >]' "$svg" && grep -q 'viewBox=' "$svg"; then
    ok "Icon=$icon is a scalable hicolor icon of the package"
else
    bad "Icon=$icon has no SVG with a viewBox under hicolor/scalable/apps"
fi
if command -v python3 >/dev/null 2>&1; then
    check "the icon is well-formed XML" python3 -c \
        'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$svg"
fi

# --- program files from the file manager ------------------------------------------------------
# The desktop entry takes a file and names the type that the package's shared-mime-info file
# gives *.kxc; the desktop's own tools, on a database made from the package alone, agree.
mime_type=application/x-kxcontrol-program
grep -qx 'Exec=kxcontrol %f' "$desktop" && ok "Exec=kxcontrol %f" ||
    bad "the desktop entry's Exec is not 'kxcontrol %f': $(grep '^Exec=' "$desktop")"
grep -qx "MimeType=$mime_type;" "$desktop" && ok "MimeType=$mime_type;" ||
    bad "the desktop entry's MimeType is not $mime_type: $(grep '^MimeType=' "$desktop" || true)"
mime_xml=$root/usr/share/mime/packages/$app_id.xml
mime_data=$work/mime-data
mkdir -p "$mime_data/mime/packages" "$mime_data/applications" "$work/mime-home"
cp "$mime_xml" "$mime_data/mime/packages/"
cp "$desktop" "$mime_data/applications/"
printf '001  :   1       :    10  :   0 :   20   :  1111\r\n' >"$work/step.kxc"
if ! command -v update-mime-database >/dev/null || ! command -v xdg-mime >/dev/null ||
    ! command -v gio >/dev/null; then
    skip "update-mime-database, xdg-mime or gio missing (shared-mime-info, xdg-utils, libglib2.0-bin)"
elif ! out=$(update-mime-database -V "$mime_data/mime" 2>&1) || [[ $out == *[Ww]arning* ]]; then
    bad "update-mime-database takes $app_id.xml:"
    printf '%s\n' "$out" | sed 's/^/      /'
else
    ok "update-mime-database takes $app_id.xml"
    update-desktop-database "$mime_data/applications" 2>/dev/null || true
    mime_env=(env XDG_DATA_DIRS="$mime_data:/usr/share" XDG_DATA_HOME="$work/mime-home"
        XDG_CONFIG_HOME="$work/mime-home" XDG_CURRENT_DESKTOP=GNOME)
    got=$("${mime_env[@]}" xdg-mime query filetype "$work/step.kxc" 2>&1) || true
    [ "$got" = "$mime_type" ] && ok "xdg-mime query filetype step.kxc: $got" ||
        bad "xdg-mime query filetype step.kxc: '$got', not $mime_type"
    grep -qx "$mime_type text/plain" "$mime_data/mime/subclasses" &&
        ok "$mime_type is a kind of text/plain" || bad "$mime_type has no text/plain parent"
    got=$("${mime_env[@]}" xdg-mime query default "$mime_type" 2>&1) || true
    [ "$got" = "$app_id.desktop" ] && ok "xdg-mime query default $mime_type: $got" ||
        bad "xdg-mime query default $mime_type: '$got', not $app_id.desktop"
fi

# --- AppStream metainfo -----------------------------------------------------------------------
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
if command -v appstreamcli >/dev/null 2>&1; then
    check "appstreamcli validate $app_id.metainfo.xml" \
        appstreamcli validate --no-net --pedantic "$metainfo"
else
    skip "appstreamcli is not installed: the metainfo is not validated"
fi
grep -q "<id>$app_id</id>" "$metainfo" && ok "metainfo id $app_id" || bad "metainfo id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" &&
    ok "metainfo launches $app_id.desktop" || bad "metainfo launchable is not $app_id.desktop"
grep -Eq "<release version=\"${version%-*}\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"" "$metainfo" &&
    ok "metainfo release ${version%-*}" || bad "metainfo has no dated release ${version%-*}"

grep -qF "<url type=\"homepage\">$homepage</url>" "$metainfo" &&
    ok "metainfo homepage is the package's Homepage" || bad "metainfo has no homepage $homepage"
# The README's pictures, each a screenshot under the homepage, the window's first.
readme=$root/usr/share/doc/kxcontrol/README.md
pictures=$(sed -n 's/^!\[[^]]*\](\(docs\/[^)]*\.png\))$/\1/p' "$readme")
shots=$(sed -n 's/.*<image[^>]*>\(.*\)<\/image>.*/\1/p' "$metainfo")
first=$(printf '%s\n' "$shots" | head -1)
missing_shots=""
for picture in $pictures; do
    printf '%s\n' "$shots" | grep -qxF "${homepage}$picture" || missing_shots="$missing_shots $picture"
done
if [ -z "$pictures" ]; then
    bad "the README shows no pictures to check the metainfo's screenshots against"
elif [ -n "$missing_shots" ]; then
    bad "metainfo lacks screenshots of the README's pictures:$missing_shots"
elif [ "$first" != "${homepage}docs/window.png" ] ||
    ! grep -q '<screenshot type="default">' "$metainfo"; then
    bad "the metainfo's default screenshot is not docs/window.png: $first"
else
    ok "metainfo screenshots: the README's $(printf '%s\n' "$pictures" | wc -l) pictures under $homepage"
fi

# --- udev rule --------------------------------------------------------------------------------
rule=$root/usr/lib/udev/rules.d/70-kxcontrol.rules
rule_faults=$(awk '
    /^[ \t]*(#|$)/ { next }
    { lines++ }
    /ACTION=="remove"/ && /GOTO="/ {
        match($0, /GOTO="[^"]*"/); skip_label = substr($0, RSTART + 6, RLENGTH - 7)
        if (!tagged) remove_first = 1
    }
    /SUBSYSTEM!="hidraw"/ && /GOTO="/ && !tagged { hidraw_only = 1 }
    /TAG\+="uaccess"/ {
        tagged = 1
        if (!hidraw_only && $0 !~ /SUBSYSTEM=="hidraw"/) print "a uaccess line not limited to hidraw: " $0
        if ($0 ~ /ATTRS\{idVendor\}=="04d8"/ && $0 ~ /ATTRS\{idProduct\}=="fef3"/) matched = 1
    }
    /ATTRS\{id(Vendor|Product)\}=="[^"]*[A-F][^"]*"/ { print "upper-case hex never matches sysfs: " $0 }
    /MODE[:]?="/ {
        match($0, /MODE[:]?="[0-7]+"/); m = substr($0, RSTART, RLENGTH); gsub(/[^0-7]/, "", m)
        d = substr(m, length(m), 1)
        if (d == "2" || d == "3" || d == "6" || d == "7") print "world-writable mode: " $0
    }
    /^LABEL="/ { match($0, /LABEL="[^"]*"/); labels[substr($0, RSTART + 7, RLENGTH - 8)] = 1 }
    END {
        if (!lines) print "the rule file is empty"
        if (!matched) print "no line tags 04d8:fef3 (ATTRS idVendor/idProduct) with uaccess"
        if (!remove_first) print "remove events are not skipped before the first uaccess tag"
        if (skip_label != "" && !(skip_label in labels)) print "GOTO=\"" skip_label "\" has no LABEL"
    }' "$rule")
[ -z "$rule_faults" ] &&
    ok "udev rule: hidraw of 04d8:fef3 gets uaccess, remove skipped, no world-writable mode" || {
    bad "udev rule:"
    printf '%s\n' "$rule_faults" | sed 's/^/      /'
}

# --- kxctl's manual page and bash completion ----------------------------------------------
page=$root/usr/share/man/man1/kxctl.1.gz
if gzip -t "$page" 2>/dev/null && zcat "$page" | grep -q '^\.TH KXCTL 1 .*kxcontrol '"${version%-*}"; then
    ok "kxctl.1.gz is a gzip'ed manual page of section 1 for version ${version%-*}"
else
    bad "kxctl.1.gz is not a gzip'ed section 1 page naming version ${version%-*}"
fi
if command -v groff >/dev/null 2>&1; then
    # Warnings of the formatter (unknown macros, bad escapes) are faults of the page.
    if out=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1) && [ -z "$out" ]; then
        ok "groff formats kxctl.1 without a warning"
    else
        bad "groff warns about kxctl.1:"
        printf '%s\n' "$out" | sed 's/^/      /'
    fi
else
    skip "groff is not installed: the manual page is not formatted"
fi
if command -v lexgrog >/dev/null 2>&1; then
    # What man -k and whatis show: the NAME section must be readable.
    check "lexgrog reads the NAME section of kxctl.1" lexgrog "$page"
fi
completion=$root/usr/share/bash-completion/completions/kxctl
if bash -n "$completion" 2>/dev/null &&
    bash -c 'source "$1" && complete -p kxctl' _ "$completion" 2>/dev/null | grep -q ' kxctl$'; then
    ok "the bash completion parses and completes kxctl"
else
    bad "the bash completion does not parse or does not complete kxctl"
fi

# --- maintainer scripts -----------------------------------------------------------------------
for s in postinst postrm; do
    [ "$(stat -c %a "$ctrl/$s" 2>/dev/null)" = 755 ] && ok "$s is there with mode 755" ||
        bad "$s is missing or not mode 755"
done
# A stand-in udevadm that records its arguments; "control" answers with $STUB_CONTROL_RC, as the
# real one fails when no udev daemon runs.
stub=$work/stub
mkdir "$stub" "$work/nothing"
cat >"$stub/udevadm" <<'EOF'
#!/bin/sh
echo "$*" >>"$STUB_LOG"
[ "$1" = control ] && exit "${STUB_CONTROL_RC:-0}"
exit 0
EOF
chmod 755 "$stub/udevadm"
# maint SCRIPT CONTROL_RC PATH ARGS...: runs a maintainer script, prints its status and the
# udevadm calls it made, one per line.
maint() {
    local script=$1 rc=$2 path=$3
    shift 3
    : >"$work/udevadm.log"
    local status=0
    env -i PATH="$path" STUB_LOG="$work/udevadm.log" STUB_CONTROL_RC="$rc" \
        "$ctrl/$script" "$@" >/dev/null 2>&1 || status=$?
    echo "exit $status"
    cat "$work/udevadm.log"
}
expect_maint() {
    local what=$1 want=$2 got
    shift 2
    got=$(maint "$@")
    if [ "$got" = "$want" ]; then
        ok "$what"
    else
        bad "$what: got"
        printf '%s\n' "$got" | sed 's/^/      /'
    fi
}
nl=$'\n'
expect_maint "postinst with udevd: reloads the rules, triggers hidraw" \
    "exit 0${nl}control --reload-rules${nl}trigger --subsystem-match=hidraw --action=change" \
    postinst 0 "$stub" configure
expect_maint "postinst where no udevd runs: succeeds and triggers nothing" \
    "exit 0${nl}control --reload-rules" postinst 1 "$stub" configure
expect_maint "postinst where udevadm is missing: succeeds" "exit 0" postinst 0 "$work/nothing" configure
expect_maint "postinst on abort-upgrade: touches nothing" "exit 0" postinst 0 "$stub" abort-upgrade 1.0
expect_maint "postrm on remove where no udevd runs: reloads, succeeds" \
    "exit 0${nl}control --reload-rules" postrm 1 "$stub" remove

# --- binaries ---------------------------------------------------------------------------------
# Every library a binary links to directly must come from a package in Depends.
for b in kxcontrol kxctl kx-device-sim; do
    bin=$root/usr/bin/$b
    lddout=$(ldd "$bin" 2>&1) || true
    if printf '%s\n' "$lddout" | grep -q 'not found'; then
        bad "$b: libraries not found:"
        printf '%s\n' "$lddout" | grep 'not found' | sed 's/^/      /'
        continue
    fi
    missing=""
    for so in $(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        path=$(printf '%s\n' "$lddout" | awk -v so="$so" '$1 == so { print $3 }')
        owner=""
        for p in "$path" "$(readlink -f "$path")" "${path#/usr}" "/usr${path}"; do
            owner=$(dpkg -S "$p" 2>/dev/null | head -1 | sed 's/[:,].*//') && [ -n "$owner" ] && break
        done
        if [ -z "$owner" ]; then
            missing="$missing $so(no package)"
        elif ! has_dep "$owner"; then
            missing="$missing $so($owner)"
        fi
    done
    [ -z "$missing" ] && ok "$b: every linked library comes from a dependency" ||
        bad "$b: linked libraries outside Depends:$missing"
done

# --- lintian ----------------------------------------------------------------------------------
if command -v lintian >/dev/null 2>&1; then
    # Errors fail the test; warnings and the rest are shown.
    status=0
    # Its caches go in the work folder: lintian leaves them behind in the temporary folder.
    mkdir "$work/lintian-tmp"
    TMPDIR=$work/lintian-tmp lintian --fail-on error --display-level '>=warning' \
        --suppress-tags-from-file /dev/null "$deb" >"$work/lintian.log" 2>&1 || status=$?
    if [ "$status" -eq 0 ]; then
        ok "lintian: no errors ($(grep -c '^W:' "$work/lintian.log" || true) warnings)"
    else
        bad "lintian:"
    fi
    sed 's/^/      /' "$work/lintian.log"
else
    skip "lintian is not installed (Debian's lintian package; scripts/deps installs it): not run"
fi

# --- installing it ---------------------------------------------------------------------------
# Into a throwaway root of its own: dpkg installs the package there and removes it again with a
# package database made for the test (--instdir, --admindir), so this machine's own database,
# its lock and its files are never touched. The maintainer scripts run without a chroot (the
# throwaway root has no shell) and find the stand-in udevadm first on their PATH, so no udev
# daemon here is told anything. The dependencies are this machine's libraries, which the
# throwaway database does not list: they are forced, and ldd has checked them above.
inst=$work/instdir
admin=$work/admin
mkdir -p "$inst" "$admin/info" "$admin/updates" "$admin/triggers"
: >"$admin/status"
: >"$admin/available"
# throwaway_dpkg ARGS...: dpkg on the throwaway root; the udevadm calls go to $work/udevadm.log.
throwaway_dpkg() {
    : >"$work/udevadm.log"
    env PATH="$stub:/usr/sbin:/usr/bin:/sbin:/bin" STUB_LOG="$work/udevadm.log" STUB_CONTROL_RC=0 \
        dpkg --instdir="$inst" --admindir="$admin" --log="$work/dpkg.log" \
        --force-script-chrootless --force-depends --force-not-root "$@"
}
check "dpkg -i $(basename "$deb") into a throwaway root" throwaway_dpkg -i "$deb"
[ "$(dpkg-query --admindir="$admin" -W -f='${Status}' kxcontrol 2>/dev/null)" = "install ok installed" ] &&
    ok "dpkg-query: install ok installed (in the throwaway database)" ||
    bad "the package is not configured after dpkg -i"
[ "$(cat "$work/udevadm.log")" = "control --reload-rules${nl}trigger --subsystem-match=hidraw --action=change" ] &&
    ok "dpkg ran postinst configure (udevadm reload and trigger, stand-in)" ||
    bad "postinst did not run as configure: udevadm calls: $(cat "$work/udevadm.log")"
absent=""
for f in $expected; do [ -e "$inst/${f#./}" ] || absent="$absent ${f#.}"; done
[ -z "$absent" ] && ok "every file is in place" || bad "missing after dpkg -i:$absent"
# The installed program starts and waits for events: still running after 3 s.
status=0
env -i PATH=/usr/bin:/bin QT_QPA_PLATFORM=offscreen HOME="$work" XDG_RUNTIME_DIR="$work" \
    timeout 3 "$inst/usr/bin/kxcontrol" >"$work/run.log" 2>&1 || status=$?
if [ "$status" = 124 ]; then
    ok "installed kxcontrol starts (offscreen) and keeps running"
else
    bad "installed kxcontrol ended with status $status:"
    sed 's/^/      /' "$work/run.log"
fi
# kxctl needs no display: with no controller attached it says so and gives status 3.
status=0
env -i PATH=/usr/bin:/bin HOME="$work" "$inst/usr/bin/kxctl" list >"$work/kxctl.out" \
    2>"$work/kxctl.err" || status=$?
if [ "$status" = 3 ] && [ ! -s "$work/kxctl.out" ] &&
    grep -q '^kxctl: no controller is attached' "$work/kxctl.err"; then
    ok "installed kxctl runs without a display (list: no controller, status 3)"
elif [ "$status" = 0 ] || [ "$status" = 4 ]; then
    skip "installed kxctl list: a controller is attached here (status $status)"
else
    bad "installed kxctl list ended with status $status:"
    sed 's/^/      /' "$work/kxctl.out" "$work/kxctl.err"
fi
status=0
"$inst/usr/bin/kx-device-sim" --no-such-option >/dev/null 2>"$work/sim.log" || status=$?
if [ "$status" = 2 ] && grep -q '^usage: kx-device-sim' "$work/sim.log"; then
    ok "installed kx-device-sim runs (usage on a wrong option)"
else
    bad "installed kx-device-sim: status $status"
    sed 's/^/      /' "$work/sim.log"
fi
check "dpkg --purge kxcontrol in the throwaway root" throwaway_dpkg --purge kxcontrol
[ "$(cat "$work/udevadm.log")" = "control --reload-rules${nl}control --reload-rules" ] &&
    ok "dpkg ran postrm on remove and purge (udevadm reload, stand-in)" ||
    bad "postrm did not run: udevadm calls: $(cat "$work/udevadm.log")"
left=""
for f in $expected; do [ ! -e "$inst/${f#./}" ] || left="$left ${f#.}"; done
[ -z "$left" ] && ok "every file is gone after removal" || bad "left after removal:$left"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
