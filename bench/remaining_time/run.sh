#!/usr/bin/env bash
# Makes a long raw H.264 video and an AC-3 track (SECONDS of each, 1200 by default, about
# 1.5 GB of video at the bit rate below), then runs the benchmark on them.
#   bench/remaining_time/run.sh BUILD_DIR [SECONDS] [ROUNDS]
set -euo pipefail
build=$(realpath "$1")
seconds=${2:-1200}
rounds=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -t "$seconds" -i "testsrc2=size=1280x720:rate=24" \
    -c:v libx264 -preset ultrafast -b:v 10M -bf 2 -pix_fmt yuv420p "$work/video.h264"
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -t "$seconds" -i "sine=frequency=440:sample_rate=48000" \
    -ac 2 -c:a ac3 -b:a 192k "$work/audio.ac3"
ls -l "$work"
sync
"$build/bench/remaining_time/bench_remaining_time" "$build/Apps/mp4box/MP4Box" "$work/video.h264" "$work/audio.ac3" \
    "$work/out.mp4" "$rounds"
