#!/bin/sh
# The program started as `lumikett FILE` with a FILE whose name is not UTF-8 (a byte 0xFF):
# it must start on that file as program_window.sh checks (shown at once, no box), rather
# than fail on a converted name.
# Usage: byte_name_window.sh LUMIKETT GIF SCREENSHOT
set -eu
program=$1 gif=$2 screenshot=$3
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
name="$folder/$(printf 'picture\377.gif')"
cp "$gif" "$name"
# A UTF-8 locale, as on a desktop: where a name is converted to text, 0xFF is lost there.
export LC_ALL=C.UTF-8
"$(dirname "$0")/program_window.sh" "$program" "$name" "$screenshot"
