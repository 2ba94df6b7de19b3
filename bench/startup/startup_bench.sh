#!/usr/bin/env bash
# Start-up benchmark: time from start to the shown main window, and resident memory
# once idle, of Corvane beside MKVToolNix GUI, both started the same way under Xvfb.
#
# "Shown" means the top-level window is mapped and viewable; it is found by polling
# the X server with xdotool (a few milliseconds per poll), the same for both programs.
#
# Usage: bench/startup/startup_bench.sh [build folder] [runs]
#   needs: Xvfb, xdotool, mkvtoolnix-gui (only for the comparison), a built corvane
#   and MP4Box in the build folder.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
RUNS="${2:-5}"
CORVANE="$BUILD/src/app/corvane"
MP4BOX="$BUILD/Apps/mp4box/MP4Box"
IDLE_SECONDS=3

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[ -x "$CORVANE" ] || { echo "missing: $CORVANE (build the corvane target)" >&2; exit 1; }

WORK="$(mktemp -d)"
XVFB_PID=""
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

# A working folder as the program expects it, with a configuration that already
# names both tools (a first start would stop at two information boxes).
mkdir -p "$WORK/corvane/Runtime/Images" "$WORK/corvane/Apps/mp4box" "$WORK/corvane/Apps/mkvextract" "$WORK/home"
cp "$ROOT/assets/corvane.png" "$WORK/corvane/Runtime/Images/corvane.png"
[ -x "$MP4BOX" ] && cp "$MP4BOX" "$WORK/corvane/Apps/mp4box/MP4Box"
ln -s "$(command -v mkvextract)" "$WORK/corvane/Apps/mkvextract/mkvextract"
printf '[mp4box_path]\npath = "Apps/mp4box/MP4Box"\n\n[mkvextract_path]\npath = "Apps/mkvextract/mkvextract"\n\n' \
    > "$WORK/corvane/Runtime/config.ini"

# A display of our own.
DISPLAY_NUMBER=""
for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then DISPLAY_NUMBER=$n; break; fi
done
[ -n "$DISPLAY_NUMBER" ] || { echo "no free X display" >&2; exit 1; }
Xvfb ":$DISPLAY_NUMBER" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

now_ms() { date +%s%3N; }

# One run: prints "<ms to shown> <RSS kB when idle>".
measure() {
    local folder="$1" title="$2"; shift 2
    local start pid shown rss
    start=$(now_ms)
    (cd "$folder" && HOME="$WORK/home" QT_QPA_PLATFORM=xcb exec "$@" >/dev/null 2>&1) &
    pid=$!
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "program ended before showing its window" >&2; return 1; }
    done
    shown=$(( $(now_ms) - start ))
    sleep "$IDLE_SECONDS"
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$shown $rss"
}

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }
minimum() { sort -n | head -1; }

bench() {
    local name="$1"; shift
    local times=() rsses=() line
    measure "$@" >/dev/null 2>&1 || true # warm the file cache
    for _ in $(seq "$RUNS"); do
        sleep 0.5
        # MKVToolNix GUI is a single-instance program: right after the previous run was
        # ended, a new one may hand over to it and quit. Such a run is repeated.
        line=$(measure "$@") || line=$(measure "$@")
        times+=("${line% *}")
        rsses+=("${line#* }")
    done
    local t m r
    t=$(printf '%s\n' "${times[@]}" | median)
    m=$(printf '%s\n' "${times[@]}" | minimum)
    r=$(printf '%s\n' "${rsses[@]}" | median)
    printf '%-16s shown after %5d ms median, %5d ms best (runs: %s)   idle RSS %6.1f MB\n' \
        "$name" "$t" "$m" "${times[*]}" "$(echo "$r / 1024" | bc -l)"
    eval "${name//-/_}_ms=$t; ${name//-/_}_best=$m; ${name//-/_}_kb=$r"
}

bench corvane "$WORK/corvane" "Corvane v1.11" "$CORVANE"
if command -v mkvtoolnix-gui >/dev/null; then
    bench mkvtoolnix-gui "$WORK/home" "MKVToolNix GUI" mkvtoolnix-gui
    # On a busy machine the best run says more about the program than the median.
    printf 'ratio of start-up times (corvane / mkvtoolnix-gui): median %.2f, best %.2f   (goal <= 0.60)\n' \
        "$(echo "$corvane_ms / $mkvtoolnix_gui_ms" | bc -l)" "$(echo "$corvane_best / $mkvtoolnix_gui_best" | bc -l)"
else
    echo "mkvtoolnix-gui not installed: no comparison"
fi
printf 'corvane idle RSS: %.1f MB   (goal <= 60 MB)\n' "$(echo "$corvane_kb / 1024" | bc -l)"
