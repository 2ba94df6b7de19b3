#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang, in
# build-sanitize/), runs every test there and then the real program through one whole
# job. The first report of either sanitizer fails the test that made it. With
# CORVANE_WERROR=ON (the test script) compiler warnings are errors.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
use_sanitize_build
install_missing
TIMEFORMAT="== %R s wall, %U s user, %S s sys"
echo "== sanitizer build"
time build
prepare_working_folder
source "$ROOT/scripts/sanitizer_options.sh"

sanitized_tests() {
    (cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)
}
echo "== sanitizer tests"
time sanitized_tests

# The real program with real windows: one whole job through the xcb platform on a
# virtual X display (video, audio, subtitle and chapters dropped at once, Start Job,
# "Job Completed!!" and a matching output check, then the program ends).
# strict_string_checks is the one option left out of this run: libxkbcommon-x11, a
# system library the xcb platform loads, hands strndup a buffer without a final NUL,
# and that option reports it inside the system library on every start. Every other
# check stays on for the program's own code.
drive_real_program() {
    command -v xvfb-run >/dev/null || { PACKAGES=(xvfb xauth); install_missing; }
    local drive
    drive="$(mktemp -d)"
    mkdir -p "$drive/run/Runtime/Images"
    cp "$ROOT/assets/corvane.png" "$drive/run/Runtime/Images/corvane.png"
    ln -s "$BUILD/Apps" "$drive/run/Apps"
    for f in video_only.mp4 audio.m4a subtitle.srt chapters.txt; do
        cp "$BUILD/test_media/$f" "$drive/$f"
        echo "$drive/$f" >> "$drive/inputs.txt"
    done
    local status=0
    (cd "$drive/run" && CORVANE_TEST_DRIVE="$drive/inputs.txt" QT_QPA_PLATFORM=xcb \
        ASAN_OPTIONS="${ASAN_OPTIONS//:strict_string_checks=1/}" \
        xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/src/app/corvane") || status=$?
    [ "$status" -eq 0 ] && test -s "$drive/video_only.muxed_output.mp4" || status=1
    rm -rf "$drive"
    [ "$status" -eq 0 ] || { echo "The real program did not finish its job under the sanitizers."; return 1; }
    echo "The real program ran a whole job under the sanitizers."
}
echo "== the real program under the sanitizers"
time drive_real_program
