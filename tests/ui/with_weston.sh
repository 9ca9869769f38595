#!/bin/sh
# Runs a command under a Wayland compositor of its own, stopped again when the command ends
# however it ends: weston's headless back end with its pixman renderer (no GPU), listening
# on a socket in a runtime folder of its own (mode 0700), so tests running side by side
# never share a compositor. The desktop is one flat colour without a panel, so that a
# screenshot shows the windows and nothing else; weston runs with its debug protocol, the
# one that lets weston-screenshooter take the screen.
# Exports WAYLAND_DISPLAY, XDG_RUNTIME_DIR, QT_QPA_PLATFORM=wayland and
# WESTON_DESKTOP_COLOUR (the desktop's colour, as RRGGBB). WESTON_SCREEN sets the output's
# size in logical pixels (default 800x600), WESTON_SCALE its scale (default 1): at 2 the
# output, and a screenshot of it, has twice as many pixels each way.
# The headless back end has no seat: no keyboard, so no window ever has the keyboard focus.
# With --keyboard weston runs instead as a window on the X server of DISPLAY (under
# with_xvfb.sh) through its X11 back end, whose seat has a keyboard and a pointer, and gives
# the focus as a desktop does.
# Usage: with_weston.sh [--keyboard] COMMAND [ARGUMENTS...]
set -eu

backend=headless-backend.so
if [ "${1:-}" = "--keyboard" ]; then
  [ -n "${DISPLAY:-}" ] || { echo "with_weston.sh: --keyboard needs an X server (with_xvfb.sh)" >&2; exit 1; }
  backend=x11-backend.so
  shift
fi

desktop=204080
screen=${WESTON_SCREEN:-800x600}
export WESTON_SCALE="${WESTON_SCALE:-1}"
runtime=$(mktemp -d)
chmod 0700 "$runtime"
cat >"$runtime/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-color=0xff$desktop
panel-position=none
locking=false
INI

socket=wayland-lumikett
# The trap below stops weston when this script ends; should the script itself be killed
# (a test's time running out), the kernel ends weston with it.
XDG_RUNTIME_DIR=$runtime setpriv --pdeathsig TERM weston --backend="$backend" --use-pixman --debug \
  --socket="$socket" --width="${screen%x*}" --height="${screen#*x}" \
  --scale="$WESTON_SCALE" \
  --config="$runtime/weston.ini" --log="$runtime/weston.log" >/dev/null 2>&1 &
compositor=$!
trap 'kill "$compositor" 2>/dev/null; wait "$compositor" 2>/dev/null || true; rm -rf "$runtime"' EXIT INT TERM

# The socket is there once weston accepts clients; its shell draws the desktop soon after.
# While weston runs; the bound of two minutes is only for one that hangs, as a loaded machine
# can take more than seconds to start it.
tries=0
until [ -S "$runtime/$socket" ]; do
  tries=$((tries + 1))
  if [ "$tries" -gt 1200 ] || ! kill -0 "$compositor" 2>/dev/null; then
    echo "with_weston.sh: weston did not start" >&2
    cat "$runtime/weston.log" >&2 2>/dev/null || true
    exit 1
  fi
  sleep 0.1
done

# Wayland only: with no X display to fall back on, nothing of the run reaches an X server.
unset DISPLAY
export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
export WESTON_DESKTOP_COLOUR="$desktop"
# A desktop session's locale is UTF-8, whatever the shell that runs the tests has: under
# another (or none), Qt 6.8 starts every window's run with a note on standard error.
export LC_ALL=C.UTF-8
# Not exec: the trap above must still stop the compositor.
"$@"
