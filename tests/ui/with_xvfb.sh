#!/bin/sh
# Runs a command on an X server of its own, stopped again when the command ends. Xvfb picks
# a free display itself (-displayfd), so tests running side by side never share one.
# Usage: with_xvfb.sh COMMAND [ARGUMENTS...]
set -eu

state=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$state/display" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; rm -rf "$state"' EXIT INT TERM

# Xvfb writes the display's number once it accepts connections.
tries=0
until [ -s "$state/display" ] && grep -q '^[0-9]' "$state/display"; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "with_xvfb.sh: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.1
done

export DISPLAY=":$(head -n 1 "$state/display")"
export QT_QPA_PLATFORM=xcb
"$@"
