# Sets the machine up, then configures and builds everything into $build; sourced by
# test.sh and run.sh (which set $here to scripts/ and $top to the checkout, and go on
# with $build and $jobs). Holds the build directory's lock (descriptor 7) until the
# sourcing script ends.
# shellcheck shell=bash
# shellcheck source=env.sh disable=SC2154 # $here (and $top) are the sourcing script's
source "$here/env.sh"
# shellcheck source=wine-server.sh
source "$here/wine-server.sh"

build="${QBVNFLAC_BUILD:-$top/build}"
jobs="$(nproc)"

# One run at a time per build directory: a second one would build over the first's files.
mkdir -p "$build"
exec 7>>"$build/.test.lock"
if ! flock -n 7; then
  echo "error: another run is using the build directory $build;" \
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
