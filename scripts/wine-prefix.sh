#!/usr/bin/env bash
# Makes the project's 32-bit Wine prefix once: no display needed (graphics driver
# "null", so hidden windows and timers work), no Mono or Gecko prompts.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"

stamp="$WINEPREFIX/.qbvnflac-ready"
[ -f "$stamp" ] && exit 0

echo "setup: making the Wine prefix $WINEPREFIX" >&2
mkdir -p "$(dirname "$WINEPREFIX")"
# Output goes to files: a pipe would be held open by the background wineserver.
log="$(dirname "$WINEPREFIX")/wineboot.log"
wineboot --init >"$log" 2>&1
wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f >>"$log" 2>&1
wineserver -w
touch "$stamp"
