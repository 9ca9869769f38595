#!/bin/sh
# The program as a user starts it on a Wayland desktop, natively (run under with_weston.sh):
#  - `lumikett GIF` shows every pixel of the GIF unchanged, one to a pixel of the screen at
#    any scale (WESTON_SCALE), in a window that fits it with the two bars beside it, and
#    prints nothing on standard error; the screenshot goes to FOLDER/screenshot.png;
#  - `lumikett DAMAGED.gif` gets Load GIF's box, over its window and shown by the
#    compositor (FOLDER/box-screenshot.png), and every window carries the desktop file's
#    name as its app id.
# The GIF is made here, with known pixels. Keys and drops, which the headless compositor
# cannot give, are tested offscreen and under Xvfb.
# Usage: program_wayland.sh LUMIKETT PYTHON FOLDER
set -eu
program=$1 python=$2 folder=$3
here=$(dirname "$0")
app_id=invalid.lumikett.Lumikett
scale=$WESTON_SCALE
bar=$((16 * scale))  # the bars' thickness in the screen's pixels
# Larger than the first window (312 x 206) in logical pixels, and a whole number of them.
width=$((400 * scale)) height=$((300 * scale))

fail() { echo "program_wayland.sh: $*" >&2; exit 1; }
. "$here/wayland_log.sh"
. "$here/wayland_viewer.sh"

rm -rf "$folder"
mkdir -p "$folder/shots"

# 1. A GIF larger than the first window, smaller than the screen.
gif="$folder/known-pixels.gif"
"$python" "$here/screen_picture.py" make "$gif" "$width" "$height"
"$program" "$gif" 2>"$folder/stderr" &
viewer=$!
found=""
# Until the picture shows whole and the window has its size, for 15 s at most.
end=$(($(date +%s) + 15))
while :; do
  screenshot "$folder/screenshot.png"
  if found=$("$python" "$here/screen_picture.py" find "$folder/screenshot.png" "$gif" "$WESTON_DESKTOP_COLOUR"); then
    set -- $found
    [ "$4" -eq $(($3 + bar)) ] && [ "$6" -eq $(($3 + bar)) ] && break
  fi
  kill -0 "$viewer" 2>/dev/null || fail "lumikett ended: $(cat "$folder/stderr")"
  [ "$(date +%s)" -lt "$end" ] || break
  sleep 0.2
done
[ -n "$found" ] || fail "the picture is not on the screen at 1:1 with every pixel as in the file ($folder/screenshot.png)"
set -- $found
x=$1 y=$2 left=$3 right=$4 top=$5 bottom=$6
# The window's own frame is as thick on either side; beyond it on the right and below lie
# the bars, and nothing else: the client area is the picture and the bars.
[ "$right" -eq $((left + bar)) ] ||
  fail "the window reaches $right pixels right of the picture and $left left of it: want $bar more on the right"
[ "$bottom" -eq $((left + bar)) ] ||
  fail "the window reaches $bottom pixels below the picture, its frame is $left: want $bar more below"
[ "$top" -gt "$left" ] || fail "no menu bar above the picture: $top pixels"
stop
[ ! -s "$folder/stderr" ] || fail "lumikett printed on standard error: $(cat "$folder/stderr")"
echo "FILE start at a scale of $scale: ${width}x$height at $x,$y, every pixel as in the file; window edges $left $right $top $bottom; $folder/screenshot.png"

# 2. A GIF that cannot be read, with the client's protocol log: the box is a second
#    toplevel, a child of the window, and the compositor puts it on the output.
damaged="$folder/damaged.gif"
printf 'GIF89a\001\000' >"$damaged"
WAYLAND_DEBUG=1 "$program" "$damaged" 2>"$folder/box-stderr" &
viewer=$!
log="$folder/box-stderr"
# Requests are logged with "->", events from the compositor without.
request() { plain_log "$log" | sed -n "s/^\[ *[0-9.]*\]  -> $1/\1/p"; }
window=$(request 'xdg_surface@[0-9]*\.get_toplevel(new id xdg_toplevel@\([0-9]*\))' | head -n 1)
box_shown() {
  box=$(request "xdg_toplevel@\([0-9]*\)\.set_parent(xdg_toplevel@${window:-none})" | tail -n 1)
  [ -n "$box" ] || return 1
  role=$(request "xdg_surface@\([0-9]*\)\.get_toplevel(new id xdg_toplevel@$box)" | tail -n 1)
  surface=$(request "xdg_wm_base@[0-9]*\.get_xdg_surface(new id xdg_surface@$role, wl_surface@\([0-9]*\))" | tail -n 1)
  plain_log "$log" | grep -q "^\[ *[0-9.]*\] wl_surface@$surface\.enter(wl_output@"
}
tries=0
until [ -n "$window" ] && box_shown; do
  tries=$((tries + 1))
  kill -0 "$viewer" 2>/dev/null || fail "lumikett ended without its box"
  [ "$tries" -lt 150 ] || fail "no box over the window on the output after 15 s"
  sleep 0.1
  [ -n "$window" ] || window=$(request 'xdg_surface@[0-9]*\.get_toplevel(new id xdg_toplevel@\([0-9]*\))' | head -n 1)
done
# On the output means mapped with a buffer: the screenshot, for people to look at, shows it.
screenshot "$folder/box-screenshot.png"
stop
ids=$(request 'xdg_toplevel@[0-9]*\.set_app_id("\(.*\)")')
[ "$(printf '%s\n' "$ids" | grep -c .)" -ge 2 ] || fail "want an app id on the window and its box, got: $ids"
! printf '%s\n' "$ids" | grep -qvx "$app_id" || fail "app ids: got $ids, want $app_id"
others=$(grep -v '^\[ *[0-9.]*\] ' "$log" || true)
[ -z "$others" ] || fail "lumikett printed on standard error: $others"
echo "damaged FILE: box over the window on the output, app id $app_id; $folder/box-screenshot.png"
