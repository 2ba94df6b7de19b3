#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build
prepare_working_folder

# The menu entry and the AppStream data as installed.
desktop-file-validate "$ROOT/packaging/org.corvane.Corvane.desktop"
appstreamcli validate --no-net "$BUILD/packaging/org.corvane.Corvane.metainfo.xml"

export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j2
