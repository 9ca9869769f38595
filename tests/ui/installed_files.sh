#!/bin/sh
# cmake --install puts the program, its desktop entry, icons and AppStream metadata where a
# desktop and a software centre find them, and the entry and the metadata are valid and
# agree; the manual page and the bash completion are installed too.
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
# The metadata with the entry it launches, as a software centre reads them.
[ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "no share/metainfo/$id.metainfo.xml"
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree rejects the tree"
[ -f "$prefix/share/man/man1/lumikett.1.gz" ] || fail "no share/man/man1/lumikett.1.gz"
[ -f "$prefix/share/bash-completion/completions/lumikett" ] || fail "no bash completion"
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
