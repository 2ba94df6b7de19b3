#!/usr/bin/env bash
# Runs every libFuzzer target for SECONDS (default 600), JOBS at a time (default 2), in
# the sanitizer build, and prints per target the runs, the coverage (libFuzzer's cov and
# ft) and the findings. A finding's input is kept in tests/fuzz_regressions/<target>/,
# where the regression tests replay it; the run then fails.
# Usage: fuzz.sh [SECONDS] [JOBS]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
seconds=${1:-600}
jobs=${2:-2}
use_sanitize_build
install_missing
# Configure, then build only the targets (a no-op after scripts/sanitize.sh).
build --target help >/dev/null
mapfile -t targets < "$BUILD/fuzz/targets.txt"
cmake --build "$BUILD" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"
source "$ROOT/scripts/sanitizer_options.sh"

# Seeds: the hand-made cases, the inputs of earlier findings and the generated test media.
bash "$ROOT/tests/media/make_test_media.sh" "$BUILD/test_media"
declare -A media=([annex_b]="video.h264" [stream_frame_rate]="video.h264 video_5994_no_b.264 video_2997.hevc" [srt]="subtitle.srt" [chapter_text]="chapters.txt" [mp4_layout]="video_only.mp4")
work="$BUILD/fuzz/run"
rm -rf "$work/findings" "$work/logs"
for t in "${targets[@]}"; do
    mkdir -p "$work/corpus/$t" "$work/findings/$t" "$work/logs"
    # The frame-rate reader reads the same raw streams as the Annex-B scanner.
    seeds=$t
    [ "$t" = stream_frame_rate ] && seeds=annex_b
    for dir in "$ROOT/tests/fuzz_seeds/$seeds" "$ROOT/tests/fuzz_regressions/$t"; do
        [ -d "$dir" ] && cp -n "$dir"/* "$work/corpus/$t/" 2>/dev/null || true
    done
    for m in ${media[$t]:-}; do cp -n "$BUILD/test_media/$m" "$work/corpus/$t/" || true; done
done

run_target() {
    local t=$1
    (cd "$work/findings/$t" && "$BUILD/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/findings/$t/" \
        "$work/corpus/$t" > "$work/logs/$t.log" 2>&1) || true
}

echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_target "$t" &
    running=$((running + 1))
done
wait

status=0
printf '%-18s %10s %8s %8s %8s  %s\n' target runs cov ft corpus findings
for t in "${targets[@]}"; do
    log="$work/logs/$t.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$last")
    corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<< "$last")
    mapfile -t found < <(find "$work/findings/$t" -maxdepth 1 -type f | sort)
    printf '%-18s %10s %8s %8s %8s  %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "${#found[@]}"
    if [ "${#found[@]}" -gt 0 ]; then
        status=1
        mkdir -p "$ROOT/tests/fuzz_regressions/$t"
        for f in "${found[@]}"; do
            cp "$f" "$ROOT/tests/fuzz_regressions/$t/"
            echo "    kept tests/fuzz_regressions/$t/$(basename "$f")"
        done
        grep -E '^(==[0-9]+==ERROR|SUMMARY|fuzz check failed|.*runtime error)' "$log" | head -5 | sed 's/^/    /'
        echo "    log: $log"
    fi
done
exit $status
