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
        git -C "$ROOT" ls-files -z -- '*.cpp' '*.h' | (cd "$ROOT" && xargs -0 -r -P2 -n50 clang-format --dry-run --Werror)
    fi
}
stage "format" check_format
# Every include keeps to its layer (core, platform, ui; the muxer's folders).
stage "layers" bash "$ROOT/scripts/check_layers.sh" "$ROOT"

# One build serves every check, so nothing is compiled twice: clang with warnings as
# errors, AddressSanitizer and UndefinedBehaviorSanitizer on all code, libFuzzer's
# coverage hooks on the code the fuzz targets reach. Every test runs there, the
# install test included, then the real program through one whole job on a virtual
# display (scripts/sanitize.sh prints the times of its three stages).
CORVANE_WERROR=ON bash "$ROOT/scripts/sanitize.sh"
use_sanitize_build

# The menu entry and the AppStream data as installed.
desktop-file-validate "$ROOT/packaging/org.corvane.Corvane.desktop"
appstreamcli validate --no-net "$BUILD/packaging/org.corvane.Corvane.metainfo.xml"

# Every fuzz target for a short while (CORVANE_FUZZ_SECONDS, default 10 s, two at a time:
# 14 targets in 7 rounds, shorter than 9 targets of 30 s in 5 rounds were, so that the
# test command keeps within its 10 minutes as the tests grow; longer runs by hand with
# scripts/fuzz.sh).
stage "fuzzing" bash "$ROOT/scripts/fuzz.sh" "${CORVANE_FUZZ_SECONDS:-10}" 2
