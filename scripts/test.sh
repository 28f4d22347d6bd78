#!/usr/bin/env bash
# Sets the machine up, builds everything and runs every test under Wine.
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"
# shellcheck source=build.sh
source "$here/build.sh"

# One persistent wineserver for the whole run: a Wine program whose output goes to a
# pipe while a fresh wineserver starts in the background keeps that pipe open.
# (It answers 2 when one is running already for this prefix, which serves as well.)
wineserver -p || [ $? -eq 2 ]
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
# Wine's background services start with the first program and keep its standard output
# open: start them here, writing to a file, so that no test's pipe is held by them.
wine cmd.exe /c exit >"$build/wine-start.log" 2>&1

ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@"
