#!/usr/bin/env bash
# Start-up benchmark: time from start to the shown main window, and resident memory
# once idle, of Corvane beside a bare Qt window (bench/startup/bare_window.cpp, the
# bench_bare_window target), both started the same way under one Xvfb.
#
# "Shown" means the top-level window is mapped and viewable; it is found by polling
# the X server with xdotool (a few milliseconds per poll), the same for both programs.
# The two run in turn (A B A B ...), each after a sync, and the figure that counts is
# the median of the paired ratios: a machine whose speed drifts during the run shifts
# both halves of a pair alike.
#
# Usage: bench/startup/startup_bench.sh [build folder] [rounds]
#   needs: Xvfb, xdotool, and in the build folder corvane, bench_bare_window and
#   MP4Box (cmake --build build --target corvane bench_bare_window MP4Box).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
ROUNDS="${2:-7}"
CORVANE="$BUILD/src/app/corvane"
BARE="$BUILD/bench/startup/bench_bare_window"
MP4BOX="$BUILD/Apps/mp4box/MP4Box"
IDLE_SECONDS=3
TIME_GOAL=1.3
MEMORY_GOAL_MB=45

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
for program in "$CORVANE" "$BARE"; do
    [ -x "$program" ] || { echo "missing: $program (build the corvane and bench_bare_window targets)" >&2; exit 1; }
done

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
if command -v mkvextract >/dev/null; then
    ln -s "$(command -v mkvextract)" "$WORK/corvane/Apps/mkvextract/mkvextract"
fi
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
    sync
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

corvane_run() { measure "$WORK/corvane" "Corvane v" "$CORVANE"; }
bare_run() { measure "$WORK/home" "Bare Qt window" "$BARE"; }

median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

# Warm the file cache for both; not counted.
corvane_run >/dev/null
bare_run >/dev/null

corvane_ms=() bare_ms=() corvane_kb=() bare_kb=() ratios=()
for round in $(seq "$ROUNDS"); do
    a=$(corvane_run)
    b=$(bare_run)
    corvane_ms+=("${a% *}") corvane_kb+=("${a#* }")
    bare_ms+=("${b% *}") bare_kb+=("${b#* }")
    ratios+=("$(echo "${a% *} / ${b% *}" | bc -l)")
    printf 'round %d: corvane %5d ms, bare Qt window %5d ms, ratio %.2f\n' \
        "$round" "${a% *}" "${b% *}" "${ratios[-1]}"
done

list() { printf '%s\n' "$@"; }
libraries() { ldd "$1" | grep -c '=>' || true; }
printf 'corvane          shown after %5.0f ms median   idle RSS %5.1f MB   shared libraries %d\n' \
    "$(list "${corvane_ms[@]}" | median)" "$(echo "$(list "${corvane_kb[@]}" | median) / 1024" | bc -l)" \
    "$(libraries "$CORVANE")"
printf 'bare Qt window   shown after %5.0f ms median   idle RSS %5.1f MB   shared libraries %d\n' \
    "$(list "${bare_ms[@]}" | median)" "$(echo "$(list "${bare_kb[@]}" | median) / 1024" | bc -l)" \
    "$(libraries "$BARE")"
printf 'start-up ratio (corvane / bare Qt window), median of %d paired rounds: %.2f (min %.2f, max %.2f)   (goal <= %s)\n' \
    "$ROUNDS" "$(list "${ratios[@]}" | median)" "$(list "${ratios[@]}" | sort -g | head -1)" \
    "$(list "${ratios[@]}" | sort -g | tail -1)" "$TIME_GOAL"
printf 'corvane idle RSS: %.1f MB   (goal <= %s MB)\n' \
    "$(echo "$(list "${corvane_kb[@]}" | median) / 1024" | bc -l)" "$MEMORY_GOAL_MB"
