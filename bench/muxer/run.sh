#!/usr/bin/env bash
# Muxer benchmark: wall time and peak memory of the included muxer against
# "ffmpeg -c copy" (index at the end) and "ffmpeg -c copy -movflags +faststart" (index
# moved to the front by a second pass), on a generated ~1 GB H.264+AAC MP4 and on the
# same streams as raw .h264 + .aac. The commands run in turn (muxer, ffmpeg,
# ffmpeg faststart, muxer, ...), each after removing the last output and syncing;
# prints the median of the per-round ratios and the muxer's peak memory.
# Usage: run.sh [MP4BOX] [WORKDIR] [SIZE_MB]     (RUNS rounds, 5 by default)
set -euo pipefail
mp4box=${1:-$(dirname "$0")/../../build/Apps/mp4box/MP4Box}
work=${2:-/tmp/corvane-mux-bench}
size_mb=${3:-1024}
runs=${RUNS:-5}
mp4box=$(realpath "$mp4box")
mkdir -p "$work"
cd "$work"
trap 'rm -f "$work"/out_*' EXIT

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
timed() {
  rm -f out_*
  sync
  /usr/bin/time -f "%e %M" -o time.txt "$@" > /dev/null 2>&1
  cat time.txt
}

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# compare LABEL -- MUXER ARGS -- FFMPEG INPUT ARGS
compare() {
  local label=$1; shift 2
  local mux=() ffin=()
  while [ "$1" != -- ]; do mux+=("$1"); shift; done
  shift
  ffin=("$@")
  local r1=() r2=() mt=() ft=() st=() peak=0
  for _ in $(seq "$runs"); do
    read -r a m < <(timed "$mp4box" "${mux[@]}" -new out_mux.mp4)
    read -r b _ < <(timed ffmpeg -nostdin -y "${ffin[@]}" -c copy out_ff.mp4)
    read -r c _ < <(timed ffmpeg -nostdin -y "${ffin[@]}" -c copy -movflags +faststart out_fs.mp4)
    mt+=("$a"); ft+=("$b"); st+=("$c")
    r1+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')")
    r2+=("$(awk -v a="$a" -v c="$c" 'BEGIN { printf "%.3f", a / c }')")
    [ "$m" -gt "$peak" ] && peak=$m
  done
  printf '%s\n' "$label"
  printf '  times (s)  muxer: %s | ffmpeg: %s | ffmpeg faststart: %s\n' "${mt[*]}" "${ft[*]}" "${st[*]}"
  printf '  median muxer/ffmpeg %s   median muxer/ffmpeg-faststart %s   muxer peak %d MB\n' \
    "$(printf '%s\n' "${r1[@]}" | median)" "$(printf '%s\n' "${r2[@]}" | median)" $((peak / 1024))
}

echo "inputs: $(du -h big.mp4 | cut -f1) MP4, $(du -h big.h264 | cut -f1) raw H.264, $(du -h big.aac | cut -f1) raw AAC; $runs rounds"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
compare "MP4 in (H.264 + AAC):" -- -add "big.mp4#1:name=Video:lang=eng:fps=25:ID=1" \
  -add "big.mp4#2:name=:delay=0:lang=und:ID=2" -- -i big.mp4 -map 0
compare "raw .h264 + .aac in:" -- -add "big.h264#1:fps=25:ID=1" -add "big.aac#1:ID=2" -- \
  -framerate 25 -i big.h264 -i big.aac -map 0 -map 1
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

if [ "${KEEP_INPUTS:-0}" != 1 ]; then rm -f big.mp4 big.h264 big.aac time.txt; fi
