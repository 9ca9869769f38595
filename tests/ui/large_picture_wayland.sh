#!/bin/sh
# A picture larger than the output, natively on Wayland (run under with_weston.sh, whose
# WESTON_SCREEN and WESTON_SCALE size the output): `lumikett GIF` opens a window that lies
# whole on the output, its decoration, menu bar and both bars to their ends included, at
# the size of its first frame, and takes most of it but a tenth; the picture's top-left
# corner shows at 1:1. Wayland tells the program
# neither the work area nor where its window is, and on weston Qt draws the decoration
# itself. The screenshot goes to FOLDER/screenshot.png.
# Usage: large_picture_wayland.sh LUMIKETT PYTHON FOLDER
set -eu
program=$1 python=$2 folder=$3
here=$(dirname "$0")
scale=$WESTON_SCALE
screen=${WESTON_SCREEN:-800x600}
# The output and the bars' thickness in the screen's pixels.
output_width=$((${screen%x*} * scale)) output_height=$((${screen#*x} * scale))
bar=$((16 * scale))

fail() { echo "large_picture_wayland.sh: $*" >&2; exit 1; }
. "$here/wayland_log.sh"
. "$here/wayland_viewer.sh"

rm -rf "$folder"
mkdir -p "$folder/shots"

# The size of the issue that found the window running off the output.
gif="$folder/larger-than-the-output.gif"
"$python" "$here/screen_picture.py" make "$gif" 4000 3000
# With the client's protocol log, for the sizes it gave its window.
WAYLAND_DEBUG=1 "$program" "$gif" 2>"$folder/stderr" &
viewer=$!
# Until two screenshots in a row show the window alike, for 15 s at most.
found="" previous=""
end=$(($(date +%s) + 15))
while :; do
  screenshot "$folder/screenshot.png"
  if found=$("$python" "$here/screen_picture.py" corner "$folder/screenshot.png" "$gif" "$WESTON_DESKTOP_COLOUR"); then
    [ "$found" = "$previous" ] && break
    previous=$found
  fi
  kill -0 "$viewer" 2>/dev/null || fail "lumikett ended: $(grep -v '^\[ *[0-9.]*\] ' "$folder/stderr")"
  [ "$(date +%s)" -lt "$end" ] || break
  sleep 0.3
done
[ -n "$found" ] || fail "the picture's corner is not on the screen at 1:1 ($folder/screenshot.png)"
set -- $found
x=$1 y=$2 width=$3 height=$4 left=$5 right=$6 top=$7 bottom=$8
# Right of the view the vertical bar, below it the horizontal one, each whole, then the
# decoration's edge as thick as on the left: nothing of the window is cut off there.
[ "$right" -eq $((left + bar)) ] ||
  fail "the window reaches $right pixels right of the view and $left left of it: want $bar more on the right"
[ "$bottom" -eq $((left + bar)) ] ||
  fail "the window reaches $bottom pixels below the view, its edge is $left: want $bar more below"
[ "$top" -gt "$left" ] || fail "no title and menu bar above the view: $top pixels"
outer_x=$((x - left)) outer_y=$((y - top))
outer_width=$((left + width + right)) outer_height=$((top + height + bottom))
[ "$outer_x" -ge 0 ] && [ "$outer_y" -ge 0 ] &&
  [ $((outer_x + outer_width)) -le "$output_width" ] && [ $((outer_y + outer_height)) -le "$output_height" ] ||
  fail "the window spans ${outer_width}x$outer_height at $outer_x,$outer_y on a ${output_width}x$output_height output"
# As large as the output allows, less a tenth for the panels a desktop may have and not
# tell of.
[ $((outer_width * 100)) -ge $((output_width * 85)) ] && [ $((outer_height * 100)) -ge $((output_height * 85)) ] ||
  fail "the window is ${outer_width}x$outer_height, far short of the ${output_width}x$output_height output"
[ $((outer_width * 100)) -le $((output_width * 90 + 100)) ] && [ $((outer_height * 100)) -le $((output_height * 90 + 100)) ] ||
  fail "the window is ${outer_width}x$outer_height: no room left on the ${output_width}x$output_height output for a panel"
stop
# The compositor places a window by the size of its first frame: that size, in the
# output's logical pixels, is the one it kept, the window seen on the screenshot.
sizes=$(plain_log "$folder/stderr" |
  sed -n 's/^\[ *[0-9.]*\]  -> xdg_surface@[0-9]*\.set_window_geometry(0, 0, \([0-9]*\), \([0-9]*\))$/\1x\2/p' | uniq)
[ "$sizes" = "$((outer_width / scale))x$((outer_height / scale))" ] ||
  fail "the window's sizes, first to last: $(echo $sizes); want only the $((outer_width / scale))x$((outer_height / scale)) seen"
others=$(grep -v '^\[ *[0-9.]*\] ' "$folder/stderr" || true)
[ -z "$others" ] || fail "lumikett printed on standard error: $others"
echo "4000x3000 on ${output_width}x$output_height (scale $scale): window ${outer_width}x$outer_height at $outer_x,$outer_y, view ${width}x$height at 1:1, edges $left $right $top $bottom; $folder/screenshot.png"
