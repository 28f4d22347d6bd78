# shellcheck shell=bash
# The wineserver of the project's Wine prefix, shared by every test run and set-up step
# that uses the prefix; sourced, not run (after env.sh).
#
# The server is started persistent: a Wine program whose output goes to a pipe while a
# fresh server starts in the background would keep that pipe open. Each user holds a
# shared lock for as long as it needs the server (wine_server_hold ... wine_server_release).
# A user that starts the server records it; the last user to leave stops a recorded
# server and leaves any other running (a developer's own, say).
#
# The locks are file descriptors, so whatever may outlive the script (the wineserver and
# Wine's background services) is started through without_locks: it would hold them.
#   7  the build directory (test.sh)
#   8  the users of the wineserver
#   9  the dependency builds and the prefix's set-up (one at a time per cache)

wine_server_lock="$QBVNFLAC_CACHE/.wineserver.lock"
wine_server_record="$QBVNFLAC_CACHE/.wineserver-ours"

without_locks() { "$@" 7>&- 8>&- 9>&-; }

# The running wineserver of the prefix as "pid start-time", or nothing. The server works
# in a directory named after the prefix's device and inode, and in the prefix itself while
# it loads or saves the registry; the start time tells a reused pid apart.
wine_server_id() {
  local prefix name pid
  prefix="$(readlink -f "$WINEPREFIX")"
  name="$(stat -L -c '%d %i' "$WINEPREFIX" | awk '{ printf "server-%x-%x", $1, $2 }')"
  for pid in $(pgrep -u "$(id -u)" '^wineserver' || true); do
    case "$(readlink "/proc/$pid/cwd" 2>/dev/null)" in
      "$prefix" | */"$name")
        printf '%s %s\n' "$pid" "$(sed 's/.*) //' "/proc/$pid/stat" | cut -d ' ' -f 20)"
        return 0 ;;
    esac
  done
}

# Makes sure a persistent wineserver runs for the prefix and holds it until
# wine_server_release.
wine_server_hold() {
  mkdir -p "$WINEPREFIX"
  exec 8>>"$wine_server_lock"
  flock -s 8
  local rc=0
  # 0: started here; 2: one is running already (this run leaves it as it finds it).
  without_locks wineserver -p || rc=$?
  case "$rc" in
    0) wine_server_id >"$wine_server_record" ;;
    2) ;;
    *) printf 'wineserver failed to start (exit status %s)\n' "$rc" >&2; return 1 ;;
  esac
}

# The start of a script that runs Wine programs: holds the server until the script exits
# (an EXIT trap, which first runs the command given after the log, if any) and starts
# Wine's background services with their output in <log>. They start with the first
# program and keep its standard output open, so that no test's or report's pipe may be
# held by them.
#   wine_start "$build/wine-start.log" rm -rf "$scratch"
wine_start() {
  local log="$1"
  shift
  wine_exit_command=("$@")
  wine_server_hold
  trap wine_stop EXIT
  without_locks wine cmd.exe /c exit >"$log" 2>&1
}

# The EXIT trap of wine_start.
wine_stop() {
  if [ "${#wine_exit_command[@]}" -gt 0 ]; then "${wine_exit_command[@]}"; fi
  wine_server_release
}

# Gives the server back; the last user stops it if one of the users started it.
wine_server_release() {
  # Another user holds its shared lock still: it will be the last one out.
  if flock -xn 8; then
    local ours
    ours="$(cat "$wine_server_record" 2>/dev/null || true)"
    if [ -n "$ours" ] && [ "$ours" = "$(wine_server_id)" ]; then
      without_locks wineserver -k >/dev/null 2>&1 || true
    fi
    rm -f "$wine_server_record"
  fi
  exec 8>&-
}
