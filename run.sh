#!/usr/bin/env bash
# Builds Marquetrine in Release and runs the main job: makes a sample chart and describes it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
mq_install_deps

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMQ_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)"

out=${MQ_OUT:-build-release/sample.mqa}
cli=build-release/marquetrine-cli
export MARQUETRINE_HOME=${MARQUETRINE_HOME:-$PWD/build-release/home}
"$cli" new -o "$out" --width 60 --height 40
echo "Made $out"
"$cli" info "$out"
