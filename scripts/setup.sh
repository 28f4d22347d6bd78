#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Prepares a Debian 12 machine for the cross build: installs the toolchain and Wine,
# cross-builds the third-party libraries from Debian's source packages into a cache
# outside the checkout, and makes the project's own Wine prefix.
# Idempotent: a second run finds everything in place and prints nothing.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=env.sh
source "$here/env.sh"

log() { printf 'setup: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

# --- packages -------------------------------------------------------------------------
packages=(g++-mingw-w64-i686-posix mingw-w64-i686-dev wine wine32:i386 cmake nasm
          googletest dpkg-dev pkg-config make
          python3 unicode-data shellcheck clang-format)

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

# --- source packages --------------------------------------------------------------------
# The machine's Debian entries, one per line: type, URIs, suites, components and keyring,
# separated by tabs. An entry is Debian's when it is signed by Debian's archive keyring,
# or names no keyring and points at Debian's own archive hosts; third-party repositories
# (their own keyring, or any other host) are left out.
debian_entries() {
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    case "$f" in
      *.sources) debian_entries_deb822 <"$f" ;;
      *.list) debian_entries_one_line <"$f" ;;
    esac
  done
}

# The test of debian_entries' comment, and the lines it prints; shared by both formats.
is_debian_awk='
function is_debian(uris, signed,    n, i, a) {
  if (signed != "") {
    n = split(signed, a, /[ ,]+/)
    for (i = 1; i <= n; i++)
      if (a[i] != "" && a[i] !~ /^(.*\/)?debian-archive-[a-z0-9-]+\.(gpg|asc|pgp)$/) return 0
    return 1
  }
  n = split(uris, a, " ")
  for (i = 1; i <= n; i++)
    if (a[i] !~ /^(https?|tor\+https?):\/\/(deb|security|ftp|archive|ftp\.[a-z][a-z])\.debian\.org(\/|$)/) return 0
  return n > 0
}
function emit(types, uris, suites, comps, signed,    n, i, t) {
  if (uris == "" || suites == "" || !is_debian(uris, signed)) return
  n = split(types, t, " ")
  for (i = 1; i <= n; i++) printf "%s\t%s\t%s\t%s\t%s\n", t[i], uris, suites, comps, signed
}'

# deb822 stanzas (sources.list.d/*.sources); "Enabled: no" ones are skipped.
debian_entries_deb822() {
  awk "$is_debian_awk"'
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
    function flush() {
      if (enabled != "no") emit(f["types"], f["uris"], f["suites"], f["components"], f["signed-by"])
      split("", f); key = ""; enabled = ""
    }
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ { if (key != "") f[key] = trim(f[key] " " trim($0)); next }
    {
      i = index($0, ":"); if (i == 0) next
      key = tolower(substr($0, 1, i - 1)); f[key] = trim(substr($0, i + 1))
      if (key == "enabled") enabled = tolower(f[key])
    }
    END { flush() }'
}

# One-line entries (sources.list, sources.list.d/*.list): type [options] URI suite components.
debian_entries_one_line() {
  awk "$is_debian_awk"'
    {
      sub(/#.*/, "")
      if ($1 != "deb" && $1 != "deb-src") next
      line = $0; sub(/^[ \t]*[^ \t]+[ \t]+/, "", line)
      opts = ""
      if (substr(line, 1, 1) == "[") {
        i = index(line, "]"); if (i == 0) next
        opts = substr(line, 2, i - 2); line = substr(line, i + 1)
      }
      signed = ""
      n = split(opts, o, " ")
      for (i = 1; i <= n; i++) if (o[i] ~ /^signed-by=/) signed = substr(o[i], 11)
      n = split(line, w, " ")
      if (n < 2) next
      comps = ""
      for (i = 3; i <= n; i++) comps = comps (comps == "" ? "" : " ") w[i]
      emit($1, w[1], w[2], comps, signed)
    }'
}

# Turns the "deb" entries among debian_entries' lines into deb-src stanzas.
deb_src_stanzas() {
  awk -F '\t' '$1 == "deb" {
    printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", $2, $3, $4
    if ($5 != "") printf "Signed-By: %s\n", $5
    printf "\n"
  }' | awk 'BEGIN { RS = ""; ORS = "\n\n" } !seen[$0]++'
}

# apt-get source needs deb-src entries. Without any for Debian, they are derived from the
# machine's own Debian entries (same URIs, suites and keyrings), so that no mirror is named
# here. The paths are apt's own (apt-config), so APT_CONFIG is honoured.
ensure_deb_src() {
  local list parts
  eval "$(apt-config shell list Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
  local out="${parts%/}/qbvnflac-deb-src.sources"
  local entries
  entries="$(debian_entries "$list" "${parts%/}"/*.list "${parts%/}"/*.sources)"
  if printf '%s\n' "$entries" | cut -f1 | grep -qx deb-src; then
    return 0
  fi
  local stanzas
  stanzas="$(printf '%s\n' "$entries" | deb_src_stanzas)"
  if [ -z "$stanzas" ]; then
    log "warning: no Debian entries in the apt sources to derive deb-src entries from"
    return 0
  fi
  log "adding deb-src entries derived from the machine's Debian sources: $out"
  printf '%s\n' "$stanzas" | as_root install -m 644 /dev/stdin "$out"
  # Until an update of just these entries has gone through, a failure or an interruption
  # takes the file out again: a broken entry must not stay in the machine's apt sources.
  # shellcheck disable=SC2064 # the path is fixed now, while it is in scope
  trap "as_root rm -f $(printf '%q' "$out")" EXIT
  as_root apt-get update -qq --error-on=any -o Dir::Etc::sourcelist="$out" \
    -o Dir::Etc::sourceparts=- -o APT::Get::List-Cleanup=0 >/dev/null ||
    die "apt-get update failed for the derived deb-src entries (is Debian's package archive reachable?); removing $out again"
  trap - EXIT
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
