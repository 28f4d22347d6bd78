#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Sets the machine up, builds everything and runs every test under Wine.
# Usage: scripts/test.sh [extra ctest arguments], e.g. scripts/test.sh -R CStringTest
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
# shellcheck source=build.sh
source "$here/build.sh"

wine_server_hold
trap wine_server_release EXIT
# Wine's background services start with the first program and keep its standard output
# open: start them here, writing to a file, so that no test's pipe is held by them.
without_locks wine cmd.exe /c exit >"$build/wine-start.log" 2>&1

without_locks ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@"
