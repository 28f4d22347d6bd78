# shellcheck shell=bash
# Shared settings of the build scripts; sourced, not run.
# QBVNFLAC_CACHE moves the dependency builds and the Wine prefix elsewhere.
export QBVNFLAC_CACHE="${QBVNFLAC_CACHE:-$HOME/.cache/qbvnflac}"
export QBVNFLAC_DEPS="$QBVNFLAC_CACHE/deps"
export WINEPREFIX="$QBVNFLAC_CACHE/wineprefix"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install prompts in the test prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export QBVNFLAC_HOST=i686-w64-mingw32

# Runs a command that changes the machine (apt-get, dpkg): as is when root, else through
# sudo. Only called when something must be installed or configured.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    local me="${0##*/}"
    printf '%s: error: installing packages needs root: run this as root, or install sudo (this step runs: %s)\n' \
      "${me%.sh}" "$*" >&2
    return 1
  fi
}
