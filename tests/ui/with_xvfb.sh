#!/bin/sh
# Runs a command on an X server of its own: Xvfb on the first free display from :90 on,
# stopped again when the command ends. Usage: with_xvfb.sh COMMAND [ARGUMENTS...]
set -eu

display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done

Xvfb ":${display}" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true' EXIT INT TERM

tries=0
until xdpyinfo -display ":${display}" >/dev/null 2>&1; do
  tries=$((tries + 1))
  if [ "$tries" -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
    echo "with_xvfb.sh: Xvfb did not start on :${display}" >&2
    exit 1
  fi
  sleep 0.1
done

export DISPLAY=":${display}"
export QT_QPA_PLATFORM=xcb
"$@"
