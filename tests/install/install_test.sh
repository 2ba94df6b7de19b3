#!/usr/bin/env bash
# The program installed like a desktop program: `cmake --install` into a temporary
# prefix, started from there by a user with a fresh home, then the .deb built and
# inspected. Installing the .deb itself is tried only as root with
# CORVANE_TEST_DEB_INSTALL=1 (a fresh CI machine), as it changes the system.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$tmp/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/corvane lib/corvane/Apps/mp4box/MP4Box lib/corvane/Apps/mkvextract/mkvextract \
         share/applications/org.corvane.Corvane.desktop share/metainfo/org.corvane.Corvane.metainfo.xml \
         share/icons/hicolor/64x64/apps/corvane.png share/icons/hicolor/256x256/apps/corvane.png \
         share/man/man1/corvane.1.gz share/doc/corvane/copyright share/doc/corvane/changelog.gz; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
# A PNG's width: bytes 16 to 19 of the file, big-endian.
width=$(od -An -tu1 -j16 -N4 "$prefix/share/icons/hicolor/256x256/apps/corvane.png" |
    awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
[ "$width" = 256 ] || fail "the 256 px icon is $width px wide"

# Starts the installed program for a user whose home holds nothing yet, from a folder
# of its own, with the given files; it closes the start-up boxes and ends by itself.
start_installed() {
    local program=$1 home=$2 cwd=$3
    shift 3
    mkdir -p "$home" "$cwd"
    # A sanitized build keeps its sanitizers' settings (and leak suppressions).
    local sanitizers=()
    for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
        if [ -n "${!v:-}" ]; then sanitizers+=("$v=${!v}"); fi
    done
    (cd "$cwd" && env -i PATH=/usr/bin:/bin HOME="$home" QT_QPA_PLATFORM=offscreen "${sanitizers[@]}" \
        CORVANE_TEST_QUIT_AFTER_MS=300 timeout 60 "$program" "$@" >"$tmp/program.log" 2>&1) ||
        { cat "$tmp/program.log" >&2; fail "$program did not end well"; }
}

# The user's working folder: configuration and icon under ~/.config/corvane, the
# included tools found beside the program; nothing written into the prefix or the
# folder the program was started from.
check_user_folder() {
    local home=$1 cwd=$2 libdir=$3
    local config="$home/.config/corvane/Runtime/config.ini"
    [ -f "$config" ] || fail "no configuration under the fresh home"
    [ -f "$home/.config/corvane/Runtime/Images/corvane.png" ] || fail "no icon in the user's Runtime/Images"
    grep -qxF "path = \"$libdir/Apps/mp4box/MP4Box\"" "$config" || { cat "$config"; fail "muxer not found"; }
    grep -qxF "path = \"$libdir/Apps/mkvextract/mkvextract\"" "$config" || { cat "$config"; fail "mkvextract not found"; }
    [ -z "$(ls -A "$cwd")" ] || fail "the program wrote into the folder it was started from"
}

before=$(cd "$prefix" && find . | sort)
start_installed "$prefix/bin/corvane" "$tmp/home" "$tmp/cwd"
check_user_folder "$tmp/home" "$tmp/cwd" "$prefix/lib/corvane"
[ "$before" = "$(cd "$prefix" && find . | sort)" ] || fail "the program wrote into its install folder"
# Files named on the command line are taken (the menu entry passes them); the version
# and the manual page say what the program is.
mkdir -p "$tmp/cwd-files" && printf '1\n00:00:01,000 --> 00:00:02,000\nHello\n' >"$tmp/cwd-files/b.srt"
start_installed "$prefix/bin/corvane" "$tmp/home-files" "$tmp/cwd-files" b.srt
"$prefix/bin/corvane" --version | grep -qx "corvane [0-9.]*" || fail "corvane --version"
zcat "$prefix/share/man/man1/corvane.1.gz" | grep -q '^corvane \\- put one MP4 file together' ||
    fail "manual page"
grep -qx 'Exec=corvane %F' "$prefix/share/applications/org.corvane.Corvane.desktop" || fail "menu entry takes no files"
# Every kind of video the program opens is offered to it, under the type this system's
# MIME database gives its name (raw streams have none there).
if [ -f /usr/share/mime/globs2 ]; then
    entry_types=$(grep '^MimeType=' "$prefix/share/applications/org.corvane.Corvane.desktop")
    for ext in mp4 m4v avi mkv webm mov ts m2ts mts m1v m2v; do
        for type in $(grep -i ":\*\.$ext\$" /usr/share/mime/globs2 | cut -d: -f2 | grep '^video/' || true); do
            grep -q "[=;]$type;" <<<"$entry_types" || fail "the menu entry does not take .$ext ($type)"
        done
    done
fi
# The included muxer runs from its installed place.
"$prefix/lib/corvane/Apps/mp4box/MP4Box" -h >/dev/null 2>&1 || fail "installed muxer does not run"

# The Debian package.
(cd "$tmp" && cpack --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1) ||
    { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$tmp"/pkg/corvane_*.deb)
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/corvane ./usr/lib/corvane/Apps/mp4box/MP4Box ./usr/share/man/man1/corvane.1.gz \
         ./usr/share/doc/corvane/copyright ./usr/share/doc/corvane/changelog.gz \
         "./usr/lib/corvane/Apps/mkvextract/mkvextract -> /usr/bin/mkvextract" \
         ./usr/share/applications/org.corvane.Corvane.desktop ./usr/share/metainfo/org.corvane.Corvane.metainfo.xml \
         ./usr/share/icons/hicolor/64x64/apps/corvane.png ./usr/share/icons/hicolor/256x256/apps/corvane.png; do
    grep -qF "$f" <<<"$contents" || fail "package lacks $f"
done
depends=$(dpkg-deb -f "$deb" Depends)
for d in qt6-qpa-plugins libmediainfo0v5 libqt6widgets6 libavformat; do
    grep -q "$d" <<<"$depends" || fail "package does not depend on $d: $depends"
done
# Only Quarlen's MKV extraction needs MKVToolNix: recommended, not required.
! grep -q mkvtoolnix <<<"$depends" || fail "package depends on mkvtoolnix: $depends"
grep -q mkvtoolnix <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "package does not recommend mkvtoolnix"
info=$(dpkg-deb -I "$deb")
grep -q "Package: corvane" <<<"$info" || fail "package info: $info"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ "$maintainer" == *@* && "$maintainer" != *@localhost* ]] || fail "maintainer: $maintainer"
# Debian's own checks of the package, where lintian is installed: no error.
if command -v lintian >/dev/null; then
    lintian --fail-on error --suppress-tags bad-distribution-in-changes-file "$deb" >"$tmp/lintian.log" 2>&1 ||
        { cat "$tmp/lintian.log" >&2; fail "lintian reports errors"; }
fi

if [ "$(id -u)" -eq 0 ] && [ "${CORVANE_TEST_DEB_INSTALL:-0}" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
    start_installed /usr/bin/corvane "$tmp/deb-home" "$tmp/deb-cwd"
    check_user_folder "$tmp/deb-home" "$tmp/deb-cwd" /usr/lib/corvane
    grep -q corvane <<<"$(ls /usr/share/applications)" || fail "no menu entry"
    dpkg -r corvane >/dev/null
fi
echo "install test passed"
