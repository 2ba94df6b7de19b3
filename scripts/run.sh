#!/usr/bin/env bash
# Installs what is missing, builds, prepares the working folder and starts Corvane.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build --target corvane MP4Box
prepare_working_folder
cd "$BUILD"
echo "Starting Corvane in $BUILD"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: starting under a virtual X server (xvfb-run)."
    exec xvfb-run -a ./src/app/corvane
fi
exec ./src/app/corvane
