#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing

# Every C++ file of the repository is formatted with its .clang-format.
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$ROOT" ls-files -z -- '*.cpp' '*.h' | (cd "$ROOT" && xargs -0 -r clang-format --dry-run --Werror)
fi

CORVANE_WERROR=ON build
prepare_working_folder
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j2
