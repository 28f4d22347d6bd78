# Sets the machine up, then configures and builds everything into $build; sourced by
# test.sh and run.sh (which set $here to scripts/ and $top to the checkout, and go on
# with $build and $jobs).
"$here/setup.sh"
# shellcheck source=env.sh
source "$here/env.sh"

build="${QBVNFLAC_BUILD:-$top/build}"
jobs="$(nproc)"

mkdir -p "$build"
cmake -S "$top" -B "$build" -G "Unix Makefiles" \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE="${QBVNFLAC_BUILD_TYPE:-RelWithDebInfo}" \
  -DQBVNFLAC_DEPS="$QBVNFLAC_DEPS" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"
