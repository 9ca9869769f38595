#!/bin/sh
# The program as a user starts it, on a real X server with a window manager (run under
# with_xvfb.sh --openbox):
#  - `lumikett GIF` shows the GIF at once, with no box, in a window sized to the picture and
#    the two bars beside it; a screenshot of it, frame and all, goes to SCREENSHOT;
#  - a picture larger than the screen gets a window that fills the screen, frame and all;
#  - `lumikett MISSING.gif` shows Load GIF's box centred over its window, which stays, empty,
#    at the first size;
#  - `lumikett` alone opens at 312 x 206 below the menu bar;
#  - with WAYLAND_DISPLAY naming no compositor, Wayland is tried first and the window opens on X.
# Usage: program_window.sh LUMIKETT GIF SCREENSHOT
set -eu
program=$1 gif=$2 screenshot=$3

fail() { echo "program_window.sh: $*" >&2; exit 1; }

viewer=""
stop() { [ -z "$viewer" ] || { kill "$viewer" 2>/dev/null; wait "$viewer" 2>/dev/null || true; }; viewer=""; }
# The pictures made here go into a folder of this run's own: runs side by side (the byte-name
# test runs this script too) would otherwise write and remove each other's picture.
scratch=$(mktemp -d)
trap 'stop; rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM

# The visible windows titled "Lumikett": the main window, and any box over it.
titled() { xdotool search --onlyvisible --name '^Lumikett$' 2>/dev/null || true; }
. "$(dirname "$0")/x_windows.sh"
up() { [ "$(titled | grep -c .)" -eq "$1" ]; }
wait_for() {  # wait_for COUNT: until that many are up
  until_true 100 up "$1" || fail "want $1 window(s) titled Lumikett, have $(titled | grep -c .)"
}
# The centre of a window's client area, on the screen.
centre() { echo "$(( $(field "$1" 'Absolute upper-left X') + $(field "$1" Width) / 2 ))" \
                "$(( $(field "$1" 'Absolute upper-left Y') + $(field "$1" Height) / 2 ))"; }

picture_width=$(identify -format '%w' "$gif[0]")
picture_height=$(identify -format '%h' "$gif[0]")

# 1. A GIF: shown at once, no box, the window fitted to it.
"$program" "$gif" &
viewer=$!
wait_for 1
window=$(titled)
settle "$window"
[ "$(titled | grep -c .)" -eq 1 ] || fail "a box came up at the start with a good GIF"
width=$(field "$window" Width)
height=$(field "$window" Height)
[ "$width" -eq $((picture_width + 16)) ] || fail "window width $width, want $((picture_width + 16))"
menu=$((height - picture_height - 16))
[ "$menu" -gt 0 ] && [ "$menu" -le 44 ] || fail "window height $height, want $((picture_height + 16)) + a menu bar"
# The window as the desktop shows it, with the window manager's frame, once it shows the
# picture (a loaded machine may paint it well after the window has settled).
shows_picture() {
  import -frame -window "$window" "$screenshot"
  colours=$(identify -format '%k' "$screenshot")
  [ "$colours" -gt 100 ]
}
until_true 100 shows_picture || fail "the screenshot has $colours colours: no picture shown"
echo "FILE start: ${width}x${height}, screenshot $screenshot with $colours colours"
stop

# 2. A picture larger than the screen: the window, frame and all, fills the screen and no
#    more (Xvfb's screen is all available; openbox keeps no panel).
big="$scratch/larger-than-the-screen.bmp"
screen_width=$(xwininfo -root | sed -n 's/^ *Width: //p')
screen_height=$(xwininfo -root | sed -n 's/^ *Height: //p')
convert -size $((screen_width * 2))x$((screen_height * 2)) gradient:red-blue "$big"
"$program" "$big" &
viewer=$!
wait_for 1
window=$(titled)
settle "$window"
# The frame: the client area grown by the frame's extents (left, right, top, bottom).
set -- $(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= *//; s/,/ /g')
[ $# -eq 4 ] || fail "openbox gave the window no frame extents"
left=$(( $(field "$window" 'Absolute upper-left X') - $1 ))
top=$(( $(field "$window" 'Absolute upper-left Y') - $3 ))
outer_width=$(( $(field "$window" Width) + $1 + $2 ))
outer_height=$(( $(field "$window" Height) + $3 + $4 ))
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] &&
  [ $((left + outer_width)) -le "$screen_width" ] && [ $((top + outer_height)) -le "$screen_height" ] ||
  fail "a large picture's window spans ${outer_width}x${outer_height} at $left,$top on a ${screen_width}x${screen_height} screen"
[ $((outer_width * 10)) -ge $((screen_width * 9)) ] && [ $((outer_height * 10)) -ge $((screen_height * 9)) ] ||
  fail "a large picture's window is ${outer_width}x${outer_height}, short of the ${screen_width}x${screen_height} screen"
echo "larger than the screen: ${outer_width}x${outer_height} at $left,$top"
stop

# 3. A GIF that cannot be read: Load GIF's box, over the middle of the window.
"$program" "$scratch/no-such-file.gif" &
viewer=$!
wait_for 2
for id in $(titled); do settle "$id"; done
main="" box=""
for id in $(titled); do
  # The main window is the one with the menu bar: taller than the box's one line of text.
  if [ -z "$main" ] || [ "$(field "$id" Height)" -gt "$(field "$main" Height)" ]; then
    box=$main main=$id
  else
    box=$id
  fi
done
set -- $(centre "$main")
main_x=$1 main_y=$2
set -- $(centre "$box")
box_x=$1 box_y=$2
dx=$((box_x - main_x)) dy=$((box_y - main_y))
[ "${dx#-}" -le 20 ] && [ "${dy#-}" -le 40 ] ||
  fail "box centred at $box_x,$box_y, window at $main_x,$main_y"
box_width=$(field "$box" Width)
[ "$box_width" -ge 200 ] || fail "box $box_width pixels wide: too narrow for its title"
xdotool windowactivate --sync "$box" key Return
wait_for 1
[ "$(field "$main" Width)" -eq 312 ] || fail "the empty window is $(field "$main" Width) wide, want 312"
echo "failed FILE start: box ${box_width} wide at $box_x,$box_y over the window at $main_x,$main_y"
stop

# 4. No FILE: the first size.
"$program" &
viewer=$!
wait_for 1
window=$(titled)
settle "$window"
width=$(field "$window" Width)
height=$(field "$window" Height)
[ "$width" -eq 312 ] || fail "window width $width, want 312"
[ "$height" -gt 206 ] && [ "$height" -le 250 ] || fail "window height $height, want 206 + a menu bar"
echo "no FILE: ${width}x${height}"
stop

# 5. A Wayland display named that is not there, and the platforms in the order Qt tries them
#    on a Wayland desktop: the window shows on X, and what Qt said of the Wayland it did not
#    find is passed on.
WAYLAND_DISPLAY=wayland-none XDG_RUNTIME_DIR="$scratch" QT_QPA_PLATFORM='wayland;xcb' "$program" "$gif" \
  2>"$scratch/stderr" &
viewer=$!
wait_for 1
settle "$(titled)"
kill -0 "$viewer" 2>/dev/null || fail "lumikett ended with a dead Wayland display beside a live X"
stop
grep -q "wayland" "$scratch/stderr" || fail "nothing said of the Wayland display not found: $(cat "$scratch/stderr")"
echo "a dead Wayland display beside X: the window on X"
