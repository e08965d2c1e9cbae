#!/usr/bin/env bash
# Builds Quillon and starts the editor with the given files.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
quillon_ensure_deps
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target quillon >/dev/null
exec build/quillon "$@"
