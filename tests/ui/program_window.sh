#!/bin/sh
# The program as a user starts it, on a real X server (run under with_xvfb.sh): its window
# is titled "Lumikett", 312 pixels wide with a client area of 206 below the menu bar, and
# it shows the GIF it was given. Saves a screenshot of the window to SCREENSHOT.
# Usage: program_window.sh LUMIKETT GIF SCREENSHOT
set -eu
program=$1 gif=$2 screenshot=$3

fail() { echo "program_window.sh: $*" >&2; exit 1; }

"$program" "$gif" &
viewer=$!
trap 'kill "$viewer" 2>/dev/null; wait "$viewer" 2>/dev/null || true' EXIT INT TERM

# Two windows carry the title: the main window, and the "加载成功！" box over it.
windows=""
for _ in $(seq 100); do
  windows=$(xdotool search --onlyvisible --name '^Lumikett$' 2>/dev/null || true)
  [ "$(echo "$windows" | grep -c .)" -ge 2 ] && break
  sleep 0.1
done
[ "$(echo "$windows" | grep -c .)" -ge 2 ] || fail "no main window and message box appeared"
xdotool key Return
for _ in $(seq 50); do
  [ "$(xdotool search --onlyvisible --name '^Lumikett$' | grep -c .)" -eq 1 ] && break
  sleep 0.1
done
window=$(xdotool search --onlyvisible --name '^Lumikett$')
[ "$(echo "$window" | grep -c .)" -eq 1 ] || fail "the message box did not close"

geometry=$(xwininfo -id "$window")
width=$(echo "$geometry" | sed -n 's/^ *Width: //p')
height=$(echo "$geometry" | sed -n 's/^ *Height: //p')
[ "$width" -eq 312 ] || fail "window width $width, want 312"
# The menu bar is inside the X window, above the 206-pixel client area.
[ "$height" -gt 206 ] && [ "$height" -le 250 ] || fail "window height $height, want 206 + a menu bar"

sleep 0.3
import -window "$window" "$screenshot"
colours=$(identify -format '%k' "$screenshot")
[ "$colours" -gt 100 ] || fail "the screenshot has $colours colours: no picture shown"
echo "window $window: ${width}x${height}, screenshot $screenshot with $colours colours"
