#!/usr/bin/env bash
# Builds Marquetrine and runs every test. "./test.sh --sanitize" runs them under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
mq_install_deps

build=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DMQ_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
    build=build-sanitize
    flags=(-DCMAKE_BUILD_TYPE=Debug -DMQ_SANITIZE=ON -DMQ_WERROR=ON)
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$build" -G Ninja "${flags[@]}"
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
