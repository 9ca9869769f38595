#!/bin/sh
# A real drag and drop on a real X server with a window manager (run under with_xvfb.sh
# --openbox): a file dragged from another program (DRAG_SOURCE) onto the viewer's window is
# shown as Load GIF shows it, with its box, and is taken as a copy, so the source keeps it.
# Usage: program_drop.sh LUMIKETT DRAG_SOURCE GIF FOLDER
set -eu
program=$1 source_program=$2 gif=$3 folder=$4

fail() { echo "program_drop.sh: $*" >&2; exit 1; }

# A name with a space and Chinese, which the uri-list carries percent-encoded.
mkdir -p "$folder"
file="$folder/dropped 猫.gif"
cp "$gif" "$file"

pids=""
trap 'kill $pids 2>/dev/null; wait $pids 2>/dev/null || true' EXIT INT TERM
"$program" &
pids="$pids $!"
"$source_program" "$file" >"$folder/taken" &
pids="$pids $!"

titled() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
for _ in $(seq 100); do
  [ -n "$(titled '^Lumikett$')" ] && [ -n "$(titled '^drag source$')" ] && break
  sleep 0.1
done
viewer=$(titled '^Lumikett$')
source=$(titled '^drag source$')
[ -n "$viewer" ] && [ -n "$source" ] || fail "the viewer and the drag source did not both appear"
. "$(dirname "$0")/x_windows.sh"
settle "$viewer"
settle "$source"

# Press on the source, move over the viewer's view in steps (the drag follows the pointer),
# release there.
sx=$(( $(field "$source" 'Absolute upper-left X') + 80 ))
sy=$(( $(field "$source" 'Absolute upper-left Y') + 60 ))
tx=$(( $(field "$viewer" 'Absolute upper-left X') + $(field "$viewer" Width) / 2 ))
ty=$(( $(field "$viewer" 'Absolute upper-left Y') + $(field "$viewer" Height) / 2 ))
xdotool mousemove "$sx" "$sy"
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((sx + (tx - sx) * step / 10)) $((sy + (ty - sy) * step / 10))
  sleep 0.1
done
sleep 0.3
xdotool mouseup 1

# Load GIF's box comes up over the viewer.
for _ in $(seq 100); do
  [ "$(titled '^Lumikett$' | grep -c .)" -ge 2 ] && break
  sleep 0.1
done
[ "$(titled '^Lumikett$' | grep -c .)" -ge 2 ] || fail "no box came up after the drop"
for _ in $(seq 50); do
  [ -s "$folder/taken" ] && break
  sleep 0.1
done
taken=$(cat "$folder/taken")
[ "$taken" = copy ] || fail "the drop was taken as '$taken', want copy"
[ -f "$file" ] || fail "the dropped file is gone"
import -window root "$folder/box.png"
xdotool key Return
for _ in $(seq 50); do
  [ "$(titled '^Lumikett$' | grep -c .)" -eq 1 ] && break
  sleep 0.1
done
sleep 0.3
import -window "$viewer" "$folder/shown.png"
# The middle of the view: one grey while empty, the picture's many colours once shown.
colours=$(convert "$folder/shown.png" -gravity center -crop 50%x50%+0+0 +repage -format '%k' info:)
[ "$colours" -gt 100 ] || fail "the view shows $colours colours after the drop: no picture"
echo "dropped: taken as $taken, the window shows $colours colours"
