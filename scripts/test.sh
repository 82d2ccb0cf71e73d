#!/usr/bin/env bash
# Builds everything from scratch and runs every test: a format check of the lines changed since
# main, a normal build with its tests and the checks of .clang-tidy, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each fuzz target (when
# clang is there; deps.sh installs it). After the normal build it also
# installs into a scratch folder and checks the desktop entry and the metainfo, builds the
# .deb, installs it on this machine and runs the installed skorna-cli.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# A test runs skorna-cli under a locale that writes a decimal comma.
if ! locale -a | grep -qix 'uk_UA.utf-\?8'; then
  $SUDO localedef -i uk_UA -f UTF-8 uk_UA.UTF-8 || echo "uk_UA.UTF-8 could not be generated: its test is skipped"
fi

# Formatting: the lines changed since the branch left FORMAT_BASE (main by default) follow
# .clang-format.
if base=$(git merge-base HEAD "${FORMAT_BASE:-main}" 2>/dev/null); then
  unformatted=$(git clang-format --diff "$base" -- '*.cpp' '*.h' || true)
  case "$unformatted" in
    "" | *"did not modify"* | *"no modified files"*) ;;
    *) echo "$unformatted"; echo "clang-format: the changes above are not formatted"; exit 1 ;;
  esac
else
  echo "${FORMAT_BASE:-main} not found: format check skipped"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKORNA_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The checks of .clang-tidy over the program's own sources (not the tests), any finding an error.
run-clang-tidy -p build -quiet -j "$jobs" "^$PWD/(stream|scheme|blocks|view|platform|db|site|app|cli|web)/"

# The installation and the Debian package.
stage=$(mktemp -d)
DESTDIR="$stage" cmake --install build --prefix /usr >/dev/null
desktop-file-validate "$stage/usr/share/applications/org.skorna.Skorna.desktop"
appstreamcli validate --no-net "$stage/usr/share/metainfo/org.skorna.Skorna.metainfo.xml"
rm -rf "$stage"
rm -f build/skorna_*.deb
(cd build && cpack -G DEB >/dev/null)
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --reinstall ./build/skorna_*.deb
/usr/bin/skorna-cli --version
demo=$(mktemp -d)
/usr/bin/skorna-cli demo "$demo/installation"
/usr/bin/skorna-cli check "$demo/installation"
rm -rf "$demo"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKORNA_SANITIZE=ON -DSKORNA_BENCH=OFF -DSKORNA_WERROR=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j"$jobs"

if command -v clang++ >/dev/null; then
  for target in scheme fragments table filter; do
    # A fixed seed keeps the short runs repeatable; the long runs are made by hand with fuzz/run.sh.
    FUZZ_BUILD_JOBS=$jobs fuzz/run.sh "$target" "${FUZZ_SECONDS:-30}" -seed=1
  done
else
  echo "clang++ not found: fuzz runs skipped"
fi
