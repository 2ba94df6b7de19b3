#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
prepare_working_folder
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j2
