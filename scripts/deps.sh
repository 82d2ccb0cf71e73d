#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Does nothing when they are all present; needs root (or sudo) otherwise.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev libqt6svg6-dev pxlib-dev
      libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core poppler-utils xvfb
      qt6-translations-l10n
      clang libclang-rt-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
