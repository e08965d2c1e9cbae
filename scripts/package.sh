#!/usr/bin/env bash
# Builds the Debian package of Quillon: scripts/package.sh [BUILD_DIR]. Without BUILD_DIR it makes
# a release build of the programs alone in build-package/; with one (test.sh passes build/) it
# packages what is built there. Prints the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
quillon_ensure_deps

dir=${1:-build-package}
if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_TESTS=OFF >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" --target quillon quillon-dump quillon_gzipped_data
rm -f "$dir"/quillon_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$PWD/$dir"/quillon_*.deb
