#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Sets the machine up, builds everything and runs every test under Wine.
# Usage: scripts/test.sh [extra ctest arguments], e.g. scripts/test.sh -R CStringTest
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
# shellcheck source=env.sh
source "$here/env.sh"
# shellcheck source=wine-server.sh
source "$here/wine-server.sh"

build="${QBVNFLAC_BUILD:-$top/build}"
jobs="$(nproc)"

# One run at a time per build directory: a second one would build over the first's files.
mkdir -p "$build"
exec 7>>"$build/.test.lock"
if ! flock -n 7; then
  echo "test: error: another test run is using the build directory $build;" \
    "wait for it to end, or give this run its own with QBVNFLAC_BUILD" >&2
  exit 1
fi

without_locks "$here/setup.sh"
echo "dependencies: $("$here/build-deps.sh" --versions)"

cmake -S "$top" -B "$build" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE="${QBVNFLAC_BUILD_TYPE:-RelWithDebInfo}" \
  -DQBVNFLAC_DEPS="$QBVNFLAC_DEPS" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"

wine_server_hold
trap wine_server_release EXIT
# Wine's background services start with the first program and keep its standard output
# open: start them here, writing to a file, so that no test's pipe is held by them.
without_locks wine cmd.exe /c exit >"$build/wine-start.log" 2>&1

without_locks ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@"
