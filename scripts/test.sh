#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test under Wine.
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
"$here/setup.sh"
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

# One persistent wineserver for the whole run: a Wine program whose output goes to a
# pipe while a fresh wineserver starts in the background keeps that pipe open.
# (It answers 2 when one is running already for this prefix, which serves as well.)
wineserver -p || [ $? -eq 2 ]
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# Wine's background services start with the first program and keep its standard output
# open: start them here, writing to a file, so that no test's pipe is held by them.
wine cmd.exe /c exit >"$build/wine-start.log" 2>&1

ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@"
