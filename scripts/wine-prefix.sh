#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Makes the project's 32-bit Wine prefix once and keeps its settings current: no
# display needed (graphics driver "null", so hidden windows and timers work), no Mono or
# Gecko prompts, and no waiting debugger on a crash.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=env.sh
source "$here/env.sh"
# shellcheck source=wine-server.sh
source "$here/wine-server.sh"

# Raise when the settings below change, so that existing prefixes get them too.
settings_version=3
stamp="$WINEPREFIX/.qbvnflac-ready"
ready() { [ "$(cat "$stamp" 2>/dev/null)" = "$settings_version" ]; }
ready && exit 0

# One set-up at a time per prefix; another one may have finished it meanwhile.
mkdir -p "$QBVNFLAC_CACHE"
exec 9>>"$QBVNFLAC_CACHE/.wine-prefix.lock"
flock 9
ready && exit 0

# Its own server, so that none started by the commands below is still winding down when
# a test run looks for one.
wine_server_hold
trap wine_server_release EXIT

# Output goes to files: a pipe would be held open by the background wineserver.
log="$(dirname "$WINEPREFIX")/wineboot.log"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: making the Wine prefix $WINEPREFIX" >&2
  without_locks wineboot --init >"$log" 2>&1
fi
without_locks wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f >>"$log" 2>&1
# The crash debugger is a command that ends at once: winedbg would keep a crashed test
# waiting until its time-out.
without_locks wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger \
  /t REG_SZ /d 'cmd.exe /c exit' /f >>"$log" 2>&1
echo "$settings_version" >"$stamp"
