#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need. Safe to run again.
set -euo pipefail

packages=(
    build-essential
    binutils
    cmake
    ninja-build
    pkg-config
    git
    qt6-base-dev
    qt6-base-dev-tools
    qt6-base-private-dev
    libgl-dev
    qt6-qpa-plugins
    qt6-translations-l10n
    clang
    libclang-rt-14-dev
    openssl
    ca-certificates
    udev
    tzdata
    iproute2
    procps
    xvfb
    xauth
    dpkg-dev
    lintian
    desktop-file-utils
    fonts-noto-cjk
    libfontconfig-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    SUDO=sudo
else
    SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
