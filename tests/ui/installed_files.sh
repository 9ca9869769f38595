#!/bin/sh
# cmake --install puts the program, its desktop entry and its icons where a desktop finds
# them, and the entry is valid.
# Usage: installed_files.sh BUILD_DIR PREFIX
set -eu
build=$1 prefix=$2
id=invalid.lumikett.Lumikett

fail() { echo "installed_files.sh: $*" >&2; exit 1; }

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/lumikett" ] || fail "no bin/lumikett"
entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no share/applications/$id.desktop"
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
grep -qx 'Exec=lumikett %f' "$entry" || fail "the entry does not start lumikett with a file"
for size in 16 32 48; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "$icon is not ${size}x${size}"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
