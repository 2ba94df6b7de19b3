#!/usr/bin/env bash
# Makes a season of EPISODES short episodes (an MP4 with its own English audio, and
# beside it German audio, English and French subtitles and chapters), then times it
# through the queue against the same commands run one after another.
#   bench/season/run.sh BUILD_DIR [EPISODES] [ROUNDS]
set -euo pipefail
build=$(realpath "$1")
episodes=${2:-25}
rounds=${3:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
ff -f lavfi -t 2 -i "testsrc=size=320x240:rate=24" -f lavfi -t 2 -i "sine=frequency=440:sample_rate=48000" \
    -c:v libx264 -pix_fmt yuv420p -c:a aac -metadata:s:v:0 language=eng -metadata:s:a:0 language=eng \
    "$work/episode.mp4"
ff -f lavfi -t 2 -i "sine=frequency=550:sample_rate=48000" -ac 2 -c:a ac3 "$work/german.ac3"
printf '1\n00:00:00,200 --> 00:00:00,900\nHello\n' > "$work/sub.srt"
printf 'CHAPTER01=00:00:00.000\nCHAPTER01NAME=Opening\nCHAPTER02=00:00:01.000\nCHAPTER02NAME=End\n' \
    > "$work/chapters.txt"
mkdir "$work/season"
for n in $(seq 1 "$episodes"); do
    stem="$work/season/My Show [2024] - S01E$n (Part 01)"
    cp "$work/episode.mp4" "$stem.mp4"
    cp "$work/german.ac3" "$stem.de.ac3"
    cp "$work/sub.srt" "$stem.en.srt"
    cp "$work/sub.srt" "$stem.fr.srt"
    cp "$work/chapters.txt" "$stem.txt"
done
QT_QPA_PLATFORM=offscreen "$build/bench/season/bench_season" "$build/Apps/mp4box/MP4Box" "$work/season" "$rounds"
