#!/usr/bin/env bash
# Installs the Debian packages Skorna needs: `deps.sh` what building and running take,
# `deps.sh --test` also what the tests, the sanitizer and fuzz runs and the package checks take.
# Does nothing when they are all present; needs root (or sudo) otherwise.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config qt6-base-dev libqt6svg6-dev pxlib-dev
      fonts-dejavu-core fonts-liberation2 qt6-translations-l10n qt6-tools-dev qt6-l10n-tools
      libcrypt-dev)
if [ "${1:-}" = --test ]; then
  pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev poppler-utils xvfb locales
         clang libclang-rt-dev clang-format clang-tidy
         desktop-file-utils appstream dpkg-dev file
         chromium chromium-driver python3-selenium python3-pil
         debhelper lintian devscripts shared-mime-info xdg-utils libfile-mimeinfo-perl)
elif [ $# -gt 0 ]; then
  echo "usage: scripts/deps.sh [--test]" >&2
  exit 2
fi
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
