#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (clang, in
# build-sanitize/, without the benchmarks) and runs every test there. The first report
# of either fails the test that made it.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
use_sanitize_build
install_missing
TIMEFORMAT="== %R s wall, %U s user, %S s sys"
echo "== sanitizer build"
time build
prepare_working_folder
source "$ROOT/scripts/sanitizer_options.sh"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
echo "== sanitizer tests"
time ctest --output-on-failure -j2
