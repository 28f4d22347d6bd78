#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Sets the machine up, builds everything and runs every test under Wine.
# Usage: scripts/test.sh [extra ctest arguments], e.g. scripts/test.sh -R CStringTest
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
# shellcheck source=build.sh
source "$here/build.sh"

wine_start "$build/wine-start.log"

without_locks ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@"
