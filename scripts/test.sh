#!/usr/bin/env bash
# Builds everything from scratch and runs every test: a format check of the lines changed since
# main, a normal build with its tests and the checks of .clang-tidy, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each fuzz target (when
# clang is there; deps.sh installs it). After the normal build it also
# installs into a scratch folder and checks the desktop entry and the metainfo, builds the
# .deb with dpkg-buildpackage, checks it with lintian, installs it on this machine, checks the
# hardening of the installed programs and runs the installed skorna-cli.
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
# The package is built by debhelper (hardened, from CMake's install rules). The tests ran above
# on this tree, so the package build skips them.
DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
mkdir -p build/deb
mv ../skorna_"$version"_"$arch".deb ../skorna-dbgsym_"$version"_"$arch".*deb build/deb/ 2>/dev/null || true
rm -f ../skorna_"$version"_"$arch".buildinfo ../skorna_"$version"_"$arch".changes
deb=build/deb/skorna_"$version"_"$arch".deb
lintian --fail-on error --suppress-tags initial-upload-closes-no-bugs "$deb"
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --reinstall "./$deb"
# Debian 12's start files carry no control-flow protection note, so no program of it can pass
# that check; every other one must.
hardening-check --nocfprotection /usr/bin/skorna /usr/bin/skorna-cli
# The doc folder's README links only to files beside it.
{ grep -o '](\([^)]*\))' /usr/share/doc/skorna/README.md || true; } | sed 's/^](//; s/)$//' |
  { grep -v '^[a-z]*:' || true; } |
  while read -r target; do
    [ -e "/usr/share/doc/skorna/$target" ] || { echo "README.md links to $target, which is not installed"; exit 1; }
  done
/usr/bin/skorna-cli --version
demo=$(mktemp -d)
/usr/bin/skorna-cli demo "$demo/installation"
/usr/bin/skorna-cli check "$demo/installation"
# Scheme files have their type, by name and by content.
scheme=$(find "$demo/installation" -name 'ss*.shm' | head -n 1)
cp "$scheme" "$demo/renamed"
for f in "$scheme" "$demo/renamed"; do
  type=$(xdg-mime query filetype "$f")
  [ "$type" = application/x-skorna-scheme ] || { echo "$f is of type '$type'"; exit 1; }
done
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
