#!/usr/bin/env bash
# Builds Marquetrine in Release and runs the main job: turns a photograph into a stitch chart.
#
#   ./run.sh                          the bundled sample photograph, samples/chelsea.png
#   ./run.sh PICTURE [OPTIONS...]     your own picture; OPTIONS go to "marquetrine-cli convert"
#                                     (for example --colours 20 --size-mode 4 --flesh 1)
#   ./run.sh --gui [CHART | SWITCH]   builds and starts the desktop program, with a chart to open
#                                     (for example out/chelsea.mqa) or its start page
#
# The chart goes to out/NAME.mqa and a preview to out/NAME.png (8 x 8 pixels a cell); the key
# (thread, colour, symbol, stitches, skeins) is printed.
set -euo pipefail

if [ "${1:-}" = "--gui" ]; then
    shift
    # Chart paths are taken from where the script was called.
    args=()
    for a in "$@"; do
        if [ -e "$a" ]; then args+=("$(realpath -- "$a")"); else args+=("$a"); fi
    done
    cd "$(dirname "$0")"
    source scripts/deps.sh
    mq_install_deps
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMQ_TESTS=OFF >/dev/null
    cmake --build build-release -j "$(nproc)" --target marquetrine mq_resources
    export MARQUETRINE_HOME=${MARQUETRINE_HOME:-$PWD/build-release/home}
    mkdir -p "$MARQUETRINE_HOME"
    exec build-release/marquetrine ${args[@]+"${args[@]}"}
fi

picture=${1:-}
[ $# -gt 0 ] && shift
if [ -n "$picture" ]; then
    if [ ! -e "$picture" ]; then
        echo "run.sh: there is no picture \"$picture\"." >&2
        exit 1
    fi
    picture=$(realpath -- "$picture")
fi

cd "$(dirname "$0")"
source scripts/deps.sh
mq_install_deps

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMQ_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)"

picture=${picture:-$PWD/samples/chelsea.png}
name=$(basename -- "$picture")
name=${name%.*}
mkdir -p out
cli=build-release/marquetrine-cli
export MARQUETRINE_HOME=${MARQUETRINE_HOME:-$PWD/build-release/home}
mkdir -p "$MARQUETRINE_HOME"

"$cli" convert "$picture" -o "out/$name.mqa" --png "out/$name.png" "$@"
echo
echo "Chart:   out/$name.mqa  (open it with marquetrine, or: $cli info out/$name.mqa)"
echo "Preview: out/$name.png"
