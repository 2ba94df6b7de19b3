#!/usr/bin/env bash
# Muxer benchmark: wall time and peak memory of the included muxer against
# "ffmpeg -c copy" and against "cp" with the output synced, on a generated ~1.5 GB
# H.264+AAC MP4, and against ffmpeg on the same streams as raw .h264 + .aac.
# Each comparison runs in paired rounds that alternate the two commands (A B A B ...),
# each run after removing the last output and a sync; it prints every time, the median
# of the per-round ratios and the muxer's peak memory.
# "cp synced" times the copy and the fsync of its output that puts it on disk, and the
# muxer the same way: what a user waits for until the file is really written. (Only the
# output is synced inside the timing, so other writers on the machine do not count.)
# Usage: run.sh [MP4BOX] [WORKDIR] [SIZE_MB]     (RUNS rounds, 5 by default;
#        KEEP_INPUTS=1 keeps the generated inputs for the next run)
set -euo pipefail
mp4box=${1:-$(dirname "$0")/../../build/Apps/mp4box/MP4Box}
work=${2:-/tmp/corvane-mux-bench}
size_mb=${3:-1536}
runs=${RUNS:-5}
mp4box=$(realpath "$mp4box")
mkdir -p "$work"
cd "$work"
trap 'rm -f "$work"/out_* "$work"/time.txt' EXIT

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# A short, high-rate clip with B-frames, looped by stream copy up to the wanted size.
if [ ! -f big.mp4 ]; then
  ff -f lavfi -t 10 -i "testsrc2=size=1280x720:rate=25" -f lavfi -t 10 -i "sine=frequency=440:sample_rate=48000" \
     -c:v libx264 -preset ultrafast -bf 3 -b:v 12M -maxrate 12M -bufsize 24M -pix_fmt yuv420p \
     -c:a aac -b:a 192k -shortest clip.mp4
  clip_bytes=$(stat -c %s clip.mp4)
  loops=$(( size_mb * 1024 * 1024 / clip_bytes ))
  ff -stream_loop "$loops" -i clip.mp4 -c copy -map 0 big.mp4
  ff -i big.mp4 -map 0:v -c copy -bsf:v h264_mp4toannexb big.h264
  ff -i big.mp4 -map 0:a -c copy big.aac
  rm -f clip.mp4
fi

# One timed run after removing the last output and syncing: prints "seconds peak_kb".
# With SYNCED=1 the time includes the fsync that writes the output to disk.
timed() {
  rm -f out_*
  sync
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f "%M" -o time.txt "$@" > /dev/null 2>&1
  if [ "${SYNCED:-0}" = 1 ]; then sync out_*; fi
  end=$(date +%s.%N)
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') $(cat time.txt)"
}

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# compare LABEL SYNCED -- MUXER ARGS -- OTHER COMMAND...
# Round i runs the muxer first when i is odd and the other command first when it is
# even, so neither side always runs on the cache state the other leaves.
compare() {
  local label=$1 synced=$2; shift 3
  local mux=()
  while [ "$1" != -- ]; do mux+=("$1"); shift; done
  shift
  local other=("$@")
  local ratios=() mt=() ot=() peak=0 a m b
  for i in $(seq "$runs"); do
    if [ $((i % 2)) = 1 ]; then
      read -r a m < <(SYNCED=$synced timed "$mp4box" "${mux[@]}" -new out_mux.mp4)
      read -r b _ < <(SYNCED=$synced timed "${other[@]}")
    else
      read -r b _ < <(SYNCED=$synced timed "${other[@]}")
      read -r a m < <(SYNCED=$synced timed "$mp4box" "${mux[@]}" -new out_mux.mp4)
    fi
    mt+=("$a"); ot+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  printf '%s\n' "$label"
  printf '  times (s)  muxer: %s | other: %s\n' "${mt[*]}" "${ot[*]}"
  printf '  paired ratios: %s\n' "${ratios[*]}"
  printf '  median ratio %s   muxer peak %d MB\n' "$(printf '%s\n' "${ratios[@]}" | median)" $((peak / 1024))
}

mp4_adds=(-add "big.mp4#1:name=Video:lang=eng:fps=25:ID=1" -add "big.mp4#2:name=:delay=0:lang=und:ID=2")
echo "inputs: $(du -h big.mp4 | cut -f1) MP4, $(du -h big.h264 | cut -f1) raw H.264, $(du -h big.aac | cut -f1) raw AAC; $runs rounds"
echo "output folder: $(df -T . | awk 'NR==2 {print $2}') on $(df . | awk 'NR==2 {print $1}')"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
compare "MP4 in (H.264 + AAC), muxer / ffmpeg -c copy:" 0 -- "${mp4_adds[@]}" -- \
  ffmpeg -nostdin -y -i big.mp4 -map 0 -c copy out_ff.mp4
compare "MP4 in (H.264 + AAC), muxer / cp, output synced:" 1 -- "${mp4_adds[@]}" -- \
  cp big.mp4 out_cp.mp4
compare "raw .h264 + .aac in, muxer / ffmpeg -c copy:" 0 -- -add "big.h264#1:fps=25:ID=1" -add "big.aac#1:ID=2" -- \
  ffmpeg -nostdin -y -framerate 25 -i big.h264 -i big.aac -map 0 -map 1 -c copy out_ff.mp4
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ "${KEEP_INPUTS:-0}" != 1 ]; then rm -f big.mp4 big.h264 big.aac; fi
