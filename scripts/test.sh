#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing

# Every C++ file of the repository is formatted with its .clang-format.
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$ROOT" ls-files -z -- '*.cpp' '*.h' | (cd "$ROOT" && xargs -0 -r clang-format --dry-run --Werror)
fi

# Every include keeps to its layer (core, platform, ui; the muxer's folders).
bash "$ROOT/scripts/check_layers.sh" "$ROOT"

CORVANE_WERROR=ON build
prepare_working_folder

# The menu entry and the AppStream data as installed.
desktop-file-validate "$ROOT/packaging/org.corvane.Corvane.desktop"
appstreamcli validate --no-net "$BUILD/packaging/org.corvane.Corvane.metainfo.xml"

export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j2

# The same tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, then
# every fuzz target for a short while (CORVANE_FUZZ_SECONDS, default 30 s, two at a time).
bash "$ROOT/scripts/sanitize.sh"
bash "$ROOT/scripts/fuzz.sh" "${CORVANE_FUZZ_SECONDS:-30}" 2
