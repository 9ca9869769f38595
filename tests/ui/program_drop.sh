#!/bin/sh
# Real drags and drops on a real X server with a window manager (run under with_xvfb.sh
# --openbox): a file dragged from another program onto the viewer's window is shown as Load
# GIF shows it, with its box, and is taken as a copy, so the source keeps it:
#  1. from a Qt program (DRAG_SOURCE) that offers copy or move, dragged with the pointer;
#  2. from XDND_SOURCE, which offers only Move and Ask, as gThumb's browser does, and
#     deletes the file if the viewer answers Move, as a file manager would.
# Every step waits for what it needs: a window, the source's word that the viewer answers,
# a box, a painted view.
# Usage: program_drop.sh LUMIKETT DRAG_SOURCE XDND_SOURCE GIF FOLDER
set -eu
program=$1 source_program=$2 xdnd_program=$3 gif=$4 folder=$5

fail() { echo "program_drop.sh: $*" >&2; exit 1; }
. "$(dirname "$0")/x_windows.sh"

# A name with a space and Chinese, which the uri-list carries percent-encoded.
mkdir -p "$folder"
file="$folder/dropped 猫.gif"
cp "$gif" "$file"

pids=""
trap 'kill $pids 2>/dev/null; wait $pids 2>/dev/null || true' EXIT INT TERM
"$program" &
pids="$pids $!"
"$source_program" "$file" >"$folder/said" &
pids="$pids $!"

titled() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
both_up() { [ -n "$(titled '^Lumikett$')" ] && [ -n "$(titled '^drag source$')" ]; }
until_true 300 both_up || fail "the viewer and the drag source did not both appear"
viewer=$(titled '^Lumikett$')
source=$(titled '^drag source$')
settle "$viewer"
settle "$source"

boxes() { titled '^Lumikett$' | grep -c . || true; }
box_up() { [ "$(boxes)" -ge 2 ]; }
box_gone() { [ "$(boxes)" -eq 1 ]; }
said() { grep -qx "$1" "$folder/said"; }
# The middle of the view: one grey while empty, the picture's many colours once shown.
colours() {
  import -window "$viewer" "$folder/shown.png"
  convert "$folder/shown.png" -gravity center -crop 50%x50%+0+0 +repage -format '%k' info:
}
shows_picture() { [ "$(colours)" -gt 100 ]; }
# After a drop: Load GIF's box over the viewer, closed with Return.
box_closed() {
  until_true 300 box_up || fail "$1: no box came up after the drop"
  import -window root "$folder/$1-box.png"
  xdotool key Return
  until_true 300 box_gone || fail "$1: the box did not close"
}

# 1. Press on the source, move over the viewer's view in steps (the drag follows the
#    pointer), and release once the source says the viewer takes the drag.
sx=$(($(field "$source" 'Absolute upper-left X') + 80))
sy=$(($(field "$source" 'Absolute upper-left Y') + 60))
tx=$(($(field "$viewer" 'Absolute upper-left X') + $(field "$viewer" Width) / 2))
ty=$(($(field "$viewer" 'Absolute upper-left Y') + $(field "$viewer" Height) / 2))
xdotool mousemove "$sx" "$sy" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((sx + (tx - sx) * step / 10)) $((sy + (ty - sy) * step / 10))
done
# A drag that has not reached the viewer yet is nudged on until it has.
over() {
  said 'over copy' && return 0
  xdotool mousemove_relative -- 1 0
  return 1
}
until_true 300 over || fail "the viewer never answered the drag as a copy: $(cat "$folder/said")"
xdotool mouseup 1
ended() { grep -q '^ended ' "$folder/said"; }
until_true 300 ended || fail "the drag never ended"
said 'ended copy' || fail "the drop was taken as '$(sed -n 's/^ended //p' "$folder/said")', want copy"
[ -f "$file" ] || fail "the dropped file is gone"
box_closed qt-drag
until_true 100 shows_picture || fail "the view shows $(colours) colours after the drop: no picture"
echo "a Qt program's drag: taken as a copy, the window shows $(colours) colours"

# 2. Move and Ask only, the viewer found by its window.
file2="$folder/moved or asked.gif"
cp "$gif" "$file2"
if ! "$xdnd_program" "$viewer" "$file2" move ask >"$folder/xdnd-said"; then
  fail "the drag of Move and Ask went: $(tr '\n' ' ' <"$folder/xdnd-said")"
fi
grep -qx 'status copy' "$folder/xdnd-said" || fail "the viewer answered: $(tr '\n' ' ' <"$folder/xdnd-said")"
grep -qx 'finished copy' "$folder/xdnd-said" || fail "the drop ended as: $(tr '\n' ' ' <"$folder/xdnd-said")"
[ -f "$file2" ] || fail "the file offered for Move and Ask is gone"
box_closed move-and-ask
echo "a drag of Move and Ask: answered and finished as a copy, the file kept"
