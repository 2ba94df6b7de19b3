#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Each stage ends with a line
# giving its wall-clock and CPU time.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing

TIMEFORMAT="== %R s wall, %U s user, %S s sys"
stage() {
    echo "== $1"
    shift
    time "$@"
}

# Every C++ file of the repository is formatted with its .clang-format.
check_format() {
    if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git -C "$ROOT" ls-files -z -- '*.cpp' '*.h' | (cd "$ROOT" && xargs -0 -r clang-format --dry-run --Werror)
    fi
}
stage "format" check_format
# Every include keeps to its layer (core, platform, ui; the muxer's folders).
stage "layers" bash "$ROOT/scripts/check_layers.sh" "$ROOT"

normal_build() {
    CORVANE_WERROR=ON CORVANE_DEBUG_INFO=OFF build
}
stage "build" normal_build
prepare_working_folder

# The menu entry and the AppStream data as installed.
desktop-file-validate "$ROOT/packaging/org.corvane.Corvane.desktop"
appstreamcli validate --no-net "$BUILD/packaging/org.corvane.Corvane.metainfo.xml"

run_tests() {
    (cd "$BUILD" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2)
}
stage "tests" run_tests

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, then
# every fuzz target for a short while (CORVANE_FUZZ_SECONDS, default 30 s, two at a time).
bash "$ROOT/scripts/sanitize.sh"
stage "fuzzing" bash "$ROOT/scripts/fuzz.sh" "${CORVANE_FUZZ_SECONDS:-30}" 2
