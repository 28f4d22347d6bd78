#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Sets the machine up, builds everything and decodes a FLAC file into a WAV file with the
# reference host, flac2wav, through qbvnFLAC.dll under Wine.
# Usage: scripts/run.sh [input.flac output.wav]
# Without arguments it makes a 5-second sample FLAC file first and decodes that into
# sample.wav in the build folder.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"

if [ $# -ne 0 ] && [ $# -ne 2 ]; then
  echo "usage: scripts/run.sh [input.flac output.wav]" >&2
  exit 2
fi
if [ $# -eq 2 ]; then
  # Absolute now: the build below must not change what a relative name means.
  input="$(realpath -m -- "$1")"
  output="$(realpath -m -- "$2")"
  [ -f "$input" ] || { echo "run.sh: $1 is not a file" >&2; exit 1; }
fi

# shellcheck source=build.sh
source "$here/build.sh"

# The build names the programs' paths.
program() { sed -n "s/^$1=//p" "$build/host-programs.txt"; }
flac2wav="$(program flac2wav)"
make_sample_flac="$(program make_sample_flac)"
dll="$(program plugin_dll)"
if [ -z "$dll" ] || [ ! -f "$dll" ]; then
  echo "run.sh: the build made no qbvnFLAC.dll: there is no plug-in to decode with" >&2
  exit 1
fi

scratch="$(mktemp -d)"
wine_start "$build/wine-start.log" rm -rf "$scratch"

# The Windows form of a Linux path (winepath's answer goes through a file).
windows_path() {
  without_locks winepath -w "$1" >"$scratch/path" 2>"$scratch/winepath.log" ||
    { cat "$scratch/winepath.log" >&2; return 1; }
  tr -d '\r\n' <"$scratch/path"
}

if [ $# -eq 0 ]; then
  input="$scratch/sample.flac"
  output="$build/sample.wav"
  without_locks wine "$make_sample_flac" "$(windows_path "$input")" >"$scratch/make_sample_flac.log" 2>&1 ||
    { cat "$scratch/make_sample_flac.log" >&2; exit 1; }
  echo "run.sh: made a 5-second 44,100 Hz 16-bit stereo sample FLAC file; decoding it"
fi

without_locks wine "$flac2wav" --dll "$(windows_path "$dll")" "$(windows_path "$input")" \
  "$(windows_path "$output")"
echo "run.sh: the WAV file is $output"
