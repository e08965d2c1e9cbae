#!/usr/bin/env bash
# Builds Quillon in release mode, runs every benchmark of bench/ and prints one table: each target
# metric with its figure, the baseline measured in the same run, their ratio and the target.
# Each program's own output and JSON stay in build-release/bench-results/. Extra arguments go to
# every benchmark program (for example --benchmark_filter=...).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
quillon_ensure_deps
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF -DQUILLON_BENCH=ON >/dev/null
mkdir -p build-release
if ! cmake --build build-release -j "$(nproc)" >build-release/build.log 2>&1; then
    tail -40 build-release/build.log >&2
    exit 1
fi
export QT_QPA_PLATFORM=offscreen
results=build-release/bench-results
rm -rf "$results"
mkdir -p "$results"
status=0
for b in build-release/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] || continue
    name=$(basename "$b")
    echo "running $name ..." >&2
    if ! "$b" --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@" >"$results/$name.txt" 2>&1; then
        echo "$name failed; see $results/$name.txt" >&2
        status=1
    fi
done
echo
python3 scripts/bench_table.py "$results" || true
exit $status
