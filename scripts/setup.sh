#!/usr/bin/env bash
# Prepares a Debian 12 machine for the cross build: installs the toolchain and Wine,
# cross-builds the third-party libraries from Debian's source packages into a cache
# outside the checkout, and makes the project's own Wine prefix.
# Idempotent: a second run finds everything in place and prints nothing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=env.sh
source "$here/env.sh"

log() { printf 'setup: %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# --- packages -------------------------------------------------------------------------
packages=(g++-mingw-w64-i686-posix mingw-w64-i686-dev wine wine32:i386 cmake nasm
          googletest dpkg-dev pkg-config make
          python3 unicode-data)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

need_update=0
[ "${#missing[@]}" -gt 0 ] && need_update=1

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  log "adding the i386 architecture"
  as_root dpkg --add-architecture i386
  need_update=1
fi

# Source packages: deb-src entries with the same URIs and suites as the machine's own
# Debian entries, so that apt-get source works without naming any mirror here.
ensure_deb_src() {
  local out=/etc/apt/sources.list.d/qbvnflac-deb-src.sources
  [ -f "$out" ] && return 0
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null; then
    return 0
  fi
  log "adding deb-src entries derived from the machine's Debian sources"
  local tmp
  tmp=$(mktemp)
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Keep the stanzas signed by Debian's archive key; turn them into source entries.
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /debian-archive-keyring/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    # One-line form: "deb [opts] URI suite components" becomes a deb-src stanza.
    grep -E '^deb ' /etc/apt/sources.list | sed -E 's/^deb +(\[[^]]*\] +)?//' |
      awk '{ printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $1, $2;
             for (i = 3; i <= NF; i++) printf " %s", $i; printf "\n\n" }' >>"$tmp"
  fi
  if [ -s "$tmp" ]; then
    as_root install -m 644 "$tmp" "$out"
  else
    log "warning: no Debian source entries found to derive deb-src from"
  fi
  rm -f "$tmp"
  need_update=1
}
ensure_deb_src

if [ "$need_update" -eq 1 ]; then
  log "apt-get update"
  as_root apt-get update -qq >/dev/null
fi
if [ "${#missing[@]}" -gt 0 ]; then
  log "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# --- third-party libraries --------------------------------------------------------------
"$here/build-deps.sh"

# --- Wine prefix ------------------------------------------------------------------------
"$here/wine-prefix.sh"
