#!/usr/bin/env bash
# Builds Quillon and runs every test headless: once in build/, once more under
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
quillon_ensure_deps

# The view, the file layer and the document core must stay free of Qt: the view reaches the
# toolkit only through its canvas and host, the document only through the file layer.
for layer in view files document; do
    if grep -rnE '#\s*include\s*[<"]Q[A-Za-z]*' "$layer/"; then
        echo "$layer/ includes a Qt header" >&2
        exit 1
    fi
done

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

run_suite() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    # A header added since the last build is not always seen by moc's incremental check; make it look again.
    find "$dir" -path '*_autogen/timestamp' -delete 2>/dev/null || true
    cmake --build "$dir" -j "$jobs"
    (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The Debian package from the build just made: unpacked into a scratch root and checked there.
deb=$(scripts/package.sh build | tail -n 1)
scripts/check-package.sh "$deb"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DQUILLON_SANITIZE=ON
echo "all tests passed"
