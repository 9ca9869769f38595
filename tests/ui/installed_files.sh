#!/bin/sh
# cmake --install puts the program, its desktop entry and its icons where a desktop finds
# them, and the entry is valid. Usage: installed_files.sh BUILD_DIR PREFIX
set -eu
build=$1 prefix=$2

fail() { echo "installed_files.sh: $*" >&2; exit 1; }

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/lumikett" ] || fail "no bin/lumikett"
entry="$prefix/share/applications/lumikett.desktop"
[ -f "$entry" ] || fail "no share/applications/lumikett.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
grep -qx 'Exec=lumikett %f' "$entry" || fail "the entry does not start lumikett with a file"
for size in 16 32 48; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/lumikett.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size}x${size}"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/lumikett.svg" ] || fail "no scalable icon"
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
