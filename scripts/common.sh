# Shared by run.sh and test.sh: installs what is missing and builds.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${CORVANE_BUILD_DIR:-$ROOT/build}"

PACKAGES=(cmake g++ make pkg-config qt6-base-dev libmediainfo-dev libavformat-dev libavcodec-dev
          libavutil-dev googletest libgtest-dev ffmpeg mkvtoolnix xvfb xauth xterm clang-format)
# The notification tests start a private session bus.
PACKAGES+=(dbus-daemon)
# The sanitizer build and the fuzz targets (scripts/sanitize.sh, scripts/fuzz.sh).
PACKAGES+=(clang libclang-rt-14-dev llvm)
# Checking the menu entry and AppStream data, building the .deb and checking it.
PACKAGES+=(desktop-file-utils appstream dpkg-dev lintian)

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
    # CORVANE_WERROR=ON (the test script) makes compiler warnings errors.
    local werror=()
    [ -n "${CORVANE_WERROR:-}" ] && werror=(-DCORVANE_WERROR="$CORVANE_WERROR")
    # CORVANE_DEBUG_INFO=OFF (the test script) builds without debug information, which
    # takes about a third of the compile time and nothing the tests use. Both modes
    # are written out, so the build folder follows whichever ran last.
    local opt="-O2 -g -DNDEBUG"
    [ "${CORVANE_DEBUG_INFO:-ON}" = OFF ] && opt="-O2 -DNDEBUG"
    # A unity build compiles the .cpp files of a target in batches, each batch as one
    # file: Qt's and GoogleTest's headers are read once per batch instead of per file.
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_UNITY_BUILD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$opt" \
        "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$opt" "${launcher[@]}" "${werror[@]}" "${CONFIGURE_ARGS[@]}" >/dev/null
    cmake --build "$BUILD" -j"$(nproc)" "$@"
}

# The sanitizer build: clang with AddressSanitizer, UndefinedBehaviorSanitizer and
# libFuzzer's coverage hooks, in its own folder. Line tables only and -O1 keep it quick
# to build while reports still name file and line.
CONFIGURE_ARGS=()
use_sanitize_build() {
    BUILD="${CORVANE_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
    CONFIGURE_ARGS=(-DCORVANE_SANITIZE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only"
                    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only")
}

# The working folder the program runs in: Runtime/ with its icon, Apps/ with the tools.
prepare_working_folder() {
    mkdir -p "$BUILD/Runtime/Images" "$BUILD/Apps/mp4box" "$BUILD/Apps/mkvextract"
    cp "$ROOT/assets/corvane.png" "$BUILD/Runtime/Images/corvane.png"
    ln -sf "$(command -v mkvextract)" "$BUILD/Apps/mkvextract/mkvextract"
}
