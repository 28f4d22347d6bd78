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
