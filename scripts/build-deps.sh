#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Cross-builds the third-party libraries (libogg, libFLAC, TinyXML, libavutil and
# libswresample) as static i686-w64-mingw32 libraries into $QBVNFLAC_DEPS, from Debian's
# own source packages so that Debian's patches are applied.
#
# Each package is rebuilt only when its Debian source version (or this script's recipe
# for it) changes; the key is kept in $QBVNFLAC_DEPS/.stamp-<package>. Silent when
# everything is in place; while building, tool output goes to $QBVNFLAC_CACHE/logs/.
# With --versions it builds nothing and prints the Debian versions that were built, as
# "libogg 1.3.5-3, flac 1.4.2+ds-2, ...".
#
# What consumers must know:
#   libFLAC   define FLAC__NO_DLL (static build; added to flac.pc's Cflags here).
#   TinyXML   define TIXML_USE_STL: Debian builds it that way and its patched tinyxml.h
#             forces it anyway, so the library's ABI is the STL one (tinyxml.pc says so).
#   libavutil static; needs -lbcrypt (libavutil.pc lists it, with -luser32 -latomic,
#             which nothing references). Its clock_gettime/nanosleep come from
#             winpthread, as does libstdc++'s locking: link winpthread statically.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=env.sh
source "$here/env.sh"

host="$QBVNFLAC_HOST"
prefix="$QBVNFLAC_DEPS"
logs="$QBVNFLAC_CACHE/logs"
scratch="$QBVNFLAC_CACHE/build"
jobs="$(nproc)"
packages=(libogg flac tinyxml ffmpeg)

log() { printf 'build-deps: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

# --- the cross toolchain, pinned so that nothing from the caller's or the build
# machine's environment leaks into the libraries -----------------------------------------
cross_env() {
  export CC="$host-gcc-posix" CXX="$host-g++-posix"
  export AR="$host-ar" RANLIB="$host-ranlib" NM="$host-nm" STRIP="$host-strip"
  export CFLAGS="-O2" CXXFLAGS="-O2" CPPFLAGS="" LDFLAGS=""
  # Only our own .pc files: never the build machine's libraries.
  export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
  unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR
}

# --- versions and stamps ---------------------------------------------------------------
# Newest version of a source package that apt knows (several suites may list it).
source_version() {
  local v best=""
  while read -r v; do
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best="$v"; fi
  done < <(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p')
  printf '%s\n' "$best"
}

# Packages whose headers a package is compiled against: a new version rebuilds it too.
deps_of() {
  case "$1" in
    flac) echo libogg ;;
  esac
}

# What a build is keyed by: the Debian version, the recipe below, and the dependencies'
# versions.
build_key() {
  local pkg="$1" ver="$2" d
  printf '%s\n' "$ver"
  printf 'recipe %s\n' "$(declare -f "build_$pkg" | sha256sum | cut -c1-16)"
  for d in $(deps_of "$pkg"); do
    printf '%s %s\n' "$d" "$(head -n 1 "$prefix/.stamp-$d" 2>/dev/null)"
  done
}

# The first line of each stamp is the exact source version that was fetched and built.
print_versions() {
  local pkg ver line=""
  for pkg in "${packages[@]}"; do
    ver="$(head -n 1 "$prefix/.stamp-$pkg" 2>/dev/null || true)"
    line="${line:+$line, }$pkg ${ver:-(not built)}"
  done
  printf '%s\n' "$line"
}

# --- fetching --------------------------------------------------------------------------
# apt output names the mirror; keep host names out of the logs.
scrub_uris() { sed -E 's#[a-z]+://[^ ]+#<uri>#g'; }

# Unpacks (and patches) the exact source version into the current directory.
fetch_source() {
  local pkg="$1" ver="$2"
  apt-get source --only-source -q "$pkg=$ver" 2>&1 | scrub_uris
}

# The single directory apt-get source unpacked.
source_dir() {
  local d
  d=$(find "$1" -mindepth 1 -maxdepth 1 -type d)
  if [ -z "$d" ] || [ "$(printf '%s\n' "$d" | wc -l)" -ne 1 ]; then
    echo "no unique source dir in $1"
    return 1
  fi
  printf '%s\n' "$d"
}

# --- installing ------------------------------------------------------------------------
# Copies include/ and lib/ of a staged install into the prefix (no libtool archives, no
# docs), after removing what the package's previous build had installed.
install_stage() {
  local pkg="$1" stage="$2"
  local manifest="$prefix/.files-$pkg"
  find "$stage" -name '*.la' -delete
  mkdir -p "$prefix"
  if [ -f "$manifest" ]; then
    (cd "$prefix" && xargs -r -d '\n' rm -f -- <"$manifest")
  fi
  local dirs=() d
  for d in include lib; do [ -d "$stage/$d" ] && dirs+=("$d"); done
  (cd "$stage" && find "${dirs[@]}" \( -type f -o -type l \) | sort) >"$manifest.new"
  (cd "$stage" && cp -a "${dirs[@]}" "$prefix/")
  mv "$manifest.new" "$manifest"
}

# --- the packages ----------------------------------------------------------------------
# Each build_<pkg> runs in its own directory with the unpacked source in $src, installs
# with prefix $prefix into $stage (a DESTDIR-style root), all output going to the log.

build_libogg() {
  cd "$src"
  ./configure --host="$host" --prefix="$prefix" --enable-static --disable-shared \
    --disable-dependency-tracking
  make -j"$jobs"
  make install DESTDIR="$stage"
}

build_flac() {
  cd "$src"
  # Debian's patches touch doc/Makefile.am; building and installing only libFLAC and its
  # headers keeps automake (not needed otherwise) from being invoked for doc/.
  # Stack protector and _FORTIFY_SOURCE would make the DLL depend on libssp.
  # configure puts -O3 before our CFLAGS, so the -O2 given here wins.
  ./configure --host="$host" --prefix="$prefix" --enable-static --disable-shared \
    --disable-dependency-tracking --disable-rpath --disable-version-from-git \
    --disable-programs --disable-cpplibs --disable-examples --disable-doxygen-docs \
    --disable-stack-smash-protection --disable-fortify-source \
    --with-ogg="$prefix" --disable-oggtest
  # Ogg support is optional to configure; it is not to us.
  grep -q '^#define FLAC__HAS_OGG 1' config.h || { echo "libFLAC configured without Ogg"; return 1; }
  make -C src/libFLAC -j"$jobs"
  make -C src/libFLAC install DESTDIR="$stage"
  make -C include/FLAC install DESTDIR="$stage"
  # A static libFLAC needs FLAC__NO_DLL in every consumer, or its API is dllimport.
  sed -i -E 's/^(Cflags:.*)$/\1 -DFLAC__NO_DLL/' "$stage$prefix/lib/pkgconfig/flac.pc"
}

build_tinyxml() {
  cd "$src"
  # Debian compiles with -DTIXML_USE_STL (its tinyxml.h patch enforces it too); match it
  # so that Debian's patched sources and headers describe the library we build.
  local f objs=()
  for f in tinyxml tinystr tinyxmlerror tinyxmlparser; do
    # shellcheck disable=SC2086 # CXXFLAGS is a list of flags
    "$CXX" $CXXFLAGS -DTIXML_USE_STL -c "$f.cpp" -o "$f.o"
    objs+=("$f.o")
  done
  "$AR" rcs libtinyxml.a "${objs[@]}"
  local root="$stage$prefix"
  install -d "$root/include" "$root/lib/pkgconfig"
  install -m 644 tinyxml.h tinystr.h "$root/include/"
  install -m 644 libtinyxml.a "$root/lib/"
  # Debian ships a tinyxml.pc; ours also states the STL define.
  cat >"$root/lib/pkgconfig/tinyxml.pc" <<EOF
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: TinyXml
Description: simple, small, C++ XML parser
Version: ${ver%%-*}
Libs: -L\${libdir} -ltinyxml
Cflags: -I\${includedir} -DTIXML_USE_STL
EOF
}

build_ffmpeg() {
  # Out of tree, so the source stays as Debian patched it.
  mkdir -p build && cd build
  # Autodetection is off (no stray external libraries); it also covers the thread
  # libraries, so Win32 threads are asked for explicitly (thread-safe libavutil without
  # a winpthread dependency). nasm keeps the x86 SIMD kernels.
  "$src/configure" --prefix="$prefix" \
    --arch=x86 --target-os=mingw32 --enable-cross-compile --cross-prefix="$host-" \
    --cc="$CC" --cxx="$CXX" --pkg-config=pkg-config --x86asmexe=nasm \
    --enable-static --disable-shared \
    --disable-all --enable-avutil --enable-swresample \
    --disable-programs --disable-doc --disable-network --disable-autodetect \
    --enable-w32threads --enable-x86asm \
    --disable-debug --optflags=-O2
  grep -q '^#define HAVE_X86ASM 1' config.h || { echo "ffmpeg configured without nasm"; return 1; }
  make -j"$jobs"
  make install DESTDIR="$stage"
}

# --- driver ----------------------------------------------------------------------------
# Fetches, builds and installs one package; everything it prints goes to its log.
build_one() {
  local pkg="$1"
  local dir="$scratch/$pkg"
  rm -rf "$dir"
  mkdir -p "$dir/src"
  cd "$dir/src"
  if ! fetch_source "$pkg" "$ver"; then
    # Stale package lists name files the mirror no longer has: refresh once, retry.
    as_root apt-get update -qq 2>&1 | scrub_uris
    ver="$(source_version "$pkg")"
    [ -n "$ver" ] || { echo "no source package $pkg after apt-get update"; return 1; }
    rm -rf "$dir/src" && mkdir -p "$dir/src" && cd "$dir/src"
    fetch_source "$pkg" "$ver"
  fi
  src="$(source_dir "$dir/src")"
  stage="$dir/stage"
  cross_env
  cd "$dir"
  "build_$pkg"
  # A half-installed package must not look built: drop the stamp before touching the prefix.
  rm -f "$prefix/.stamp-$pkg"
  install_stage "$pkg" "$stage$prefix"
  build_key "$pkg" "$ver" >"$prefix/.stamp-$pkg"
  cd /
  rm -rf "$dir"
}

main() {
  mkdir -p "$QBVNFLAC_CACHE"
  # One build at a time per cache.
  exec 9>"$QBVNFLAC_CACHE/.build-deps.lock"
  flock 9

  local pkg ver key rc
  for pkg in "${packages[@]}"; do
    ver="$(source_version "$pkg")"
    [ -n "$ver" ] || die "apt knows no source package $pkg (deb-src entries missing?)"
    key="$(build_key "$pkg" "$ver")"
    if [ -f "$prefix/.stamp-$pkg" ] && [ "$(cat "$prefix/.stamp-$pkg")" = "$key" ]; then
      continue
    fi

    mkdir -p "$logs"
    local logfile="$logs/$pkg.log"
    log "building $pkg $ver"
    # In a subshell of its own so that errexit holds inside and a failure is reported here.
    set +e
    (set -e; build_one "$pkg") >"$logfile" 2>&1 </dev/null
    rc=$?
    set -e
    if [ "$rc" -ne 0 ]; then
      log "$pkg failed; last lines of $logfile:"
      tail -n 40 "$logfile" >&2
      exit 1
    fi
  done
}

if [ "${1:-}" = --versions ]; then
  print_versions
else
  main "$@"
fi
