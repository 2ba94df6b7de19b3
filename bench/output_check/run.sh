#!/usr/bin/env bash
# How long the output check takes on a 4 GB output: makes a ~4 GB MP4 by looping a
# short 1080p clip with stream copy (no encoding beyond the clip), muxes it with the
# included muxer, times the check against a small output, and removes the files.
# Usage: [ROUNDS=N] bench/output_check/run.sh [BUILD_DIR] [WORK_DIR]   (N rounds, 5 by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build=$(realpath "${1:-$root/build}")
work=$(realpath -m "${2:-$build/bench_output_check_files}")
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# A 10 s clip at about 6 Mbit/s (a 4 GB file then lasts about 1.5 hours, like a film).
ff -f lavfi -i "testsrc2=size=1920x1080:rate=24" -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 10 \
   -c:v libx264 -preset ultrafast -b:v 6M -maxrate 6M -bufsize 12M -g 48 -pix_fmt yuv420p -c:a aac "$work/clip.mp4"
clip=$(stat -c %s "$work/clip.mp4")
loops=$(( (4 * 1024 * 1024 * 1024) / clip ))
ff -stream_loop "$loops" -i "$work/clip.mp4" -c copy "$work/big_input.mp4"
mp4box="$build/Apps/mp4box/MP4Box"
"$mp4box" -add "$work/big_input.mp4#1:name=:lang=und:fps=24:ID=1" -add "$work/big_input.mp4#2:name=:delay=0:lang=und:ID=2" \
    -new "$work/big_output.mp4" >/dev/null
"$mp4box" -add "$work/clip.mp4#1:name=:lang=und:fps=24:ID=1" -add "$work/clip.mp4#2:name=:delay=0:lang=und:ID=2" \
    -new "$work/small_output.mp4" >/dev/null
sync
"$build/bench/output_check/bench_output_check" "$work/big_input.mp4" "$work/big_output.mp4" \
    "$work/clip.mp4" "$work/small_output.mp4" "${ROUNDS:-5}"
