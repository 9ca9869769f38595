#!/bin/sh
# Runs a command on an X server of its own, stopped again when the command ends. Xvfb picks
# a free display itself (-displayfd), so tests running side by side never share one.
# With --openbox, the openbox window manager runs on it too, for tests where placement and
# frames matter. XVFB_SCREEN sets the screen (default 800x600x24).
# Usage: with_xvfb.sh [--openbox] COMMAND [ARGUMENTS...]
set -eu

manager=""
if [ "${1:-}" = "--openbox" ]; then
  manager=openbox
  shift
fi

state=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-800x600x24}" -nolisten tcp 3>"$state/display" >/dev/null 2>"$state/Xvfb.log" &
server=$!
managed=""
trap 'kill $managed "$server" 2>/dev/null; wait $managed "$server" 2>/dev/null || true; rm -rf "$state"' EXIT INT TERM

# wait_for WHAT PID CONDITION...: until the condition holds, while PID runs; otherwise what
# WHAT said ends the run. A server or manager that fails ends, so the bound of two minutes is
# only for one that hangs: on a loaded machine openbox took more than the 10 s once allowed.
wait_for() {
  what=$1 pid=$2
  shift 2
  tries=0
  until "$@"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 1200 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "with_xvfb.sh: $what did not start$(kill -0 "$pid" 2>/dev/null || echo ' (it ended)'):" >&2
      tail -n 20 "$state/$what.log" >&2
      exit 1
    fi
    sleep 0.1
  done
}

# Xvfb writes the display's number once it accepts connections.
wait_for Xvfb "$server" grep -q '^[0-9]' "$state/display"

export DISPLAY=":$(head -n 1 "$state/display")"
export QT_QPA_PLATFORM=xcb
# A desktop session's locale is UTF-8, whatever the shell that runs the tests has: under
# another (or none), Qt 6.8 starts every window's run with a note on standard error.
export LC_ALL=C.UTF-8

if [ -n "$manager" ]; then
  # A configuration of its own (none of the user's), and a wait until it manages the screen.
  HOME="$state" openbox --sm-disable >/dev/null 2>"$state/openbox.log" &
  managed=$!
  manages() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_for openbox "$managed" manages
fi
"$@"
