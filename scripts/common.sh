# Shared by run.sh and test.sh: installs what is missing and builds.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${CORVANE_BUILD_DIR:-$ROOT/build}"

PACKAGES=(cmake g++ make pkg-config qt6-base-dev libmediainfo-dev libavformat-dev libavcodec-dev
          libavutil-dev googletest libgtest-dev ffmpeg mkvtoolnix xvfb xauth xterm)
# Checking the menu entry and AppStream data, and building the .deb.
PACKAGES+=(desktop-file-utils appstream dpkg-dev)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

build() {
    # A compiler cache, where one is installed, makes rebuilds in other folders cheap.
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
    cmake --build "$BUILD" -j"$(nproc)" "$@"
}

# The working folder the program runs in: Runtime/ with its icon, Apps/ with the tools.
prepare_working_folder() {
    mkdir -p "$BUILD/Runtime/Images" "$BUILD/Apps/mp4box" "$BUILD/Apps/mkvextract"
    cp "$ROOT/assets/corvane.png" "$BUILD/Runtime/Images/corvane.png"
    ln -sf "$(command -v mkvextract)" "$BUILD/Apps/mkvextract/mkvextract"
}
