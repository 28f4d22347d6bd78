#!/usr/bin/env bash
# Runs a Windows test program in the project's Wine prefix with a cap on the size of the
# files it writes, so that a write across the cap comes back short, as on a full disk.
# Usage: with-file-size-cap.sh <cap in KiB> <program.exe> [arguments]
#
# The prefix's wineserver is held (started first when none runs) before the cap is set:
# a server started under the cap would inherit it and could cut the registry files it
# saves. SIGXFSZ is ignored, so that the capped write returns instead of ending Wine.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scripts="$here/../../../scripts"
# shellcheck source=../../../scripts/env.sh
source "$scripts/env.sh"
# shellcheck source=../../../scripts/wine-server.sh
source "$scripts/wine-server.sh"

cap="$1"
shift
wine_server_hold
trap wine_server_release EXIT
rc=0
(
  trap '' XFSZ
  ulimit -f "$cap"
  exec wine "$@" 7>&- 8>&- 9>&-
) || rc=$?
exit "$rc"
