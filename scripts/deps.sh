# Installs the Debian packages Quillon builds, tests and runs with, when they are missing.
# Sourced by run.sh, test.sh and bench.sh; a second run finds everything and installs nothing.
QUILLON_PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev qt6-base-dev libgtest-dev libgmock-dev
    libbenchmark-dev xvfb xauth xdotool imagemagick fonts-dejavu-core fonts-wqy-zenhei xxd
    dpkg-dev file desktop-file-utils appstream lintian man-db qt6-l10n-tools
    zlib1g-dev libssl-dev libxxhash-dev pkg-config)

quillon_ensure_deps() {
    local missing=()
    local p
    for p in "${QUILLON_PACKAGES[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
        return 1
    fi
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
