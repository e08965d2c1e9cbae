#!/usr/bin/env bash
# Builds Quillon in release mode and runs every benchmark of bench/.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
quillon_ensure_deps
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF -DQUILLON_BENCH=ON >/dev/null
cmake --build build-release -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
for b in build-release/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b" --benchmark_counters_tabular=true
done
