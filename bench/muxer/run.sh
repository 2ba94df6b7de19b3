#!/usr/bin/env bash
# Muxer benchmark: wall time and peak memory of the included muxer against
# "ffmpeg -c copy" and plain cp, on a generated ~1 GB H.264+AAC MP4 and on the same
# streams as raw .h264 + .aac. Prints medians of RUNS runs and the ratios.
# Usage: run.sh [MP4BOX] [WORKDIR] [SIZE_MB]
set -euo pipefail
mp4box=${1:-$(dirname "$0")/../../build-muxer/Apps/mp4box/MP4Box}
work=${2:-/tmp/corvane-mux-bench}
size_mb=${3:-1024}
runs=${RUNS:-3}
mp4box=$(realpath "$mp4box")
mkdir -p "$work"
cd "$work"
trap 'rm -f "$work"/out_* "$work"/copy_*' EXIT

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

# Runs a command RUNS times; prints "median_seconds peak_kb".
measure() {
  local times=() mems=()
  for _ in $(seq "$runs"); do
    rm -f out_* copy_*
    sync
    /usr/bin/time -f "%e %M" -o time.txt "$@" > /dev/null 2>&1
    read -r t m < time.txt
    times+=("$t"); mems+=("$m")
  done
  local mt mm
  mt=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  mm=$(printf '%s\n' "${mems[@]}" | sort -g | tail -1)
  echo "$mt $mm"
}

report() { # label muxer ffmpeg cp (each "seconds kb")
  local label=$1; read -r mt mm <<<"$2"; read -r ft fm <<<"$3"; read -r ct cm <<<"$4"
  printf '%s\n' "$label"
  printf '  %-8s %8.2f s %8d MB peak\n' muxer "$mt" $((mm / 1024)) ffmpeg "$ft" $((fm / 1024)) cp "$ct" $((cm / 1024))
  awk -v m="$mt" -v f="$ft" -v c="$ct" 'BEGIN { printf "  muxer/ffmpeg %.2f   muxer/cp %.2f\n", m / f, (c > 0 ? m / c : 0) }'
}

echo "inputs: $(du -h big.mp4 | cut -f1) MP4, $(du -h big.h264 | cut -f1) raw H.264, $(du -h big.aac | cut -f1) raw AAC; $runs runs each"
m=$(measure "$mp4box" -add "big.mp4#1:name=Video:lang=eng:fps=25:ID=1" -add "big.mp4#2:name=:delay=0:lang=und:ID=2" -new out_mux.mp4)
f=$(measure ffmpeg -nostdin -y -i big.mp4 -c copy -map 0 out_ff.mp4)
c=$(measure cp big.mp4 copy_big.mp4)
report "MP4 in (H.264 + AAC):" "$m" "$f" "$c"

m=$(measure "$mp4box" -add "big.h264#1:fps=25:ID=1" -add "big.aac#1:ID=2" -new out_mux.mp4)
f=$(measure ffmpeg -nostdin -y -framerate 25 -i big.h264 -i big.aac -c copy -map 0 -map 1 out_ff.mp4)
c=$(measure bash -c "cp big.h264 copy_v.h264 && cp big.aac copy_a.aac")
report "raw .h264 + .aac in:" "$m" "$f" "$c"

if [ "${KEEP_INPUTS:-0}" != 1 ]; then rm -f big.mp4 big.h264 big.aac time.txt; fi
