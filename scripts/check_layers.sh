#!/usr/bin/env bash
# Fails when a file includes from a layer above its own:
#  - src/core: no window and no process (no Qt GUI or Widgets header, no QProcess);
#  - src/platform: no widget (no Qt Widgets header);
#  - the muxer: no Qt, and each folder of muxer/src includes only from its own folder or
#    those below it: common, output, sources, text, mux, cli (main.cpp stands on all).
# Usage: check_layers.sh [ROOT]
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$ROOT"

# The header names Qt's GUI and Widgets modules install, read from the installed Qt so
# that every class header counts, not only those someone thought of.
qt_include=$(pkg-config --variable=includedir Qt6Gui 2>/dev/null || true)
headers_of() {
    [ -n "$qt_include" ] && [ -d "$qt_include/$1" ] && ls "$qt_include/$1" | grep -E '^Q[A-Za-z0-9]+$' || true
}
declare -A gui=() widgets=()
for h in $(headers_of QtGui); do gui[$h]=1; done
for h in $(headers_of QtWidgets); do widgets[$h]=1; done
[ ${#gui[@]} -gt 0 ] && [ ${#widgets[@]} -gt 0 ] ||
    echo "check_layers: Qt's headers not found; checking module paths and QProcess only" >&2

failures=0
fail() {
    echo "$1: includes <$2> ($3)"
    failures=$((failures + 1))
}

# Every "#include <...>" or "#include "..."" of the tracked sources under one folder,
# as "file<TAB>header".
includes_under() {
    git ls-files -- "$1" | grep -E '\.(cpp|h)$' | while read -r file; do
        sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]+)[>"].*/\1/p' "$file" |
            while read -r header; do printf '%s\t%s\n' "$file" "$header"; done
    done
}

while IFS=$'\t' read -r file header; do
    name=${header##*/}
    case "$header" in
    QProcess | QtCore/QProcess) fail "$file" "$header" "core starts no process" ;;
    QtGui | QtGui/* | QtWidgets | QtWidgets/*) fail "$file" "$header" "core knows no window" ;;
    *) if [ -n "${gui[$name]:-}${widgets[$name]:-}" ] && [ "$name" = "$header" ]; then
           fail "$file" "$header" "core knows no window"
       fi ;;
    esac
done < <(includes_under src/core)

while IFS=$'\t' read -r file header; do
    name=${header##*/}
    case "$header" in
    QtWidgets | QtWidgets/*) fail "$file" "$header" "platform has no widget" ;;
    *) if [ -n "${widgets[$name]:-}" ] && [ "$name" = "$header" ]; then
           fail "$file" "$header" "platform has no widget"
       fi ;;
    esac
done < <(includes_under src/platform)

declare -A rank=([common]=0 [output]=1 [sources]=2 [text]=3 [mux]=4 [cli]=5)
while IFS=$'\t' read -r file header; do
    case "$header" in
    Q* | Qt*/*) fail "$file" "$header" "the muxer has no Qt"; continue ;;
    esac
    folder=${file#muxer/src/}
    folder=${folder%%/*}
    target=${header%%/*}
    [ "$target" = "$header" ] && continue # a system or library header
    [ -n "${rank[$target]:-}" ] || continue
    if [ -z "${rank[$folder]:-}" ]; then
        [ "$file" = muxer/src/main.cpp ] && continue
        fail "$file" "$header" "muxer/src/$folder has no place in the muxer's layers"
    elif [ "${rank[$target]}" -gt "${rank[$folder]}" ]; then
        fail "$file" "$header" "$folder stands below $target"
    fi
done < <(includes_under muxer/src)

if [ "$failures" -gt 0 ]; then
    echo "check_layers: $failures include(s) against the layers (see CODING_GUIDELINES.md)"
    exit 1
fi
echo "check_layers: every include keeps to its layer"
