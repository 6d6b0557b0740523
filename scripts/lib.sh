# Shared by the scripts: package installation and the build folder.
set -euo pipefail

TOP="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${TALLOWMERE_BUILD_DIR:-$TOP/build}"
JOBS="$(nproc 2>/dev/null || echo 2)"

# Packages a Debian 12 machine needs to build, test and run Tallowmere.
PACKAGES=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools
          libsodium-dev libgl-dev clang-format libqt6sql6-sqlite qcoro-qt6-dev
          libcurl4-openssl-dev vsftpd openssh-server openssh-client libqt6sql6-psql postgresql openssl)
# What scripts/package needs on top to build the .deb (cpack looks at the binaries with
# file and computes their dependencies with dpkg-shlibdeps), and to check it.
PACKAGING=(dpkg-dev file)
PACKAGE_CHECKS=(lintian desktop-file-utils)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whatever of the given packages is missing.
ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

configure_and_build() {
    cmake -S "$TOP" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${TALLOWMERE_BUILD_TYPE:-RelWithDebInfo}" "$@"
    cmake --build "$BUILD" -j "$JOBS"
}
