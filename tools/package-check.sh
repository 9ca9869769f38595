#!/bin/sh
# make package-check: installs the package on this machine with dpkg -i (its dependencies
# through apt), runs the installed program and its desktop entry's command, removes it with
# dpkg -r, and checks that nothing of it is left. It changes the machine, so it is not part
# of make test. Usage: tools/package-check.sh BUILD_DIR (where make package left the .deb)
set -eu
cd "$(dirname "$0")/.."
build=$1

say() { echo "package-check: $*"; }
fail() { echo "package-check: FAILED: $*" >&2; exit 1; }

version=$("$build/lumikett" --version | sed 's/^lumikett //')
# CPack lists the file it made.
deb=$(head -n 1 "$build/package-files.txt" 2>/dev/null) || true
[ -n "$deb" ] && [ -f "$deb" ] || fail "no package listed in $build/package-files.txt (make package builds it)"

. tools/as_root.sh
need_root "package-check: FAILED: dpkg and apt-get need root: run as root, or install sudo"

state() { dpkg-query -W -f='${db:Status-Status}' lumikett 2>/dev/null || echo not-installed; }
# The check ends by removing the package, so it must not find one installed already.
[ "$(state)" = not-installed ] ||
  fail "lumikett is on this machine already ($(state)); remove it first (dpkg -r lumikett)"

work=$(mktemp -d)
installed=""
cleanup() {
  if [ -n "$installed" ]; then
    say "removing the package after a failure"
    $as_root dpkg -r lumikett >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The package's files and folders as paths below /, and which of the folders are there now.
dpkg-deb --contents "$deb" | awk '{ print $1, $6 }' | sed 's| \./| /|; s|/$||' >"$work/contents"
awk '$1 !~ /^d/ { print $2 }' "$work/contents" >"$work/files"
awk '$1 ~ /^d/ { print $2 }' "$work/contents" >"$work/folders"
while read -r file; do
  [ ! -e "$file" ] || fail "$file is on this machine already, from something else"
done <"$work/files"
while read -r folder; do
  [ -d "$folder" ] && echo "$folder"
done <"$work/folders" >"$work/folders-before" || true

say "dpkg -i $deb"
installed=yes
if ! $as_root dpkg -i "$deb"; then
  say "apt-get installs what the package depends on"
  $as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $as_root apt-get install -f -y -qq --no-install-recommends
fi
[ "$(state)" = installed ] || fail "after dpkg -i the package is $(state)"
while read -r file; do
  [ -e "$file" ] || fail "$file was not installed (does a path-exclude in /etc/dpkg/dpkg.cfg.d drop it?)"
done <"$work/files"

say "the installed program"
[ "$(command -v lumikett)" = /usr/bin/lumikett ] ||
  fail "lumikett on PATH is $(command -v lumikett), not the package's /usr/bin/lumikett"
[ "$(lumikett --version)" = "lumikett $version" ] || fail "lumikett --version: $(lumikett --version)"
lumikett encode data/icons/lumikett-48.png "$work/icon.gif" || fail "lumikett encode"
lumikett decode "$work/icon.gif" "$work/icon.bmp" || fail "lumikett decode"
[ "$(head -c 2 "$work/icon.bmp")" = BM ] || fail "lumikett decode wrote no BMP"
say "  --version, encode and decode work"
[ "$(man -w lumikett)" = /usr/share/man/man1/lumikett.1.gz ] || fail "man -w lumikett: $(man -w lumikett)"
man lumikett >/dev/null || fail "man lumikett"
say "  man lumikett shows the page"
bash --norc --noprofile -c '. /usr/share/bash-completion/bash_completion &&
  __load_completion lumikett && complete -p lumikett' || fail "bash-completion does not load lumikett's"
id=invalid.lumikett.Lumikett
entry=/usr/share/applications/$id.desktop
if command -v update-desktop-database >/dev/null; then
  grep -q "^image/gif=.*$id.desktop" /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database does not offer the entry for image/gif"
  say "  the desktop database offers the entry for GIF, BMP and JPEG files"
fi

# The entry's Exec line with its file field filled in, as a launcher runs it.
exec_line=$(sed -n 's/^Exec=//p' "$entry")
case $exec_line in *[\"\'\\]*) fail "Exec=$exec_line: quoting that this check does not expand" ;; esac
picture=$work/icon.gif
command=$(printf '%s\n' "$exec_line" | sed "s|%[fFuU]|$picture|; s|%[ick]||g")
window_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
say "the desktop entry's command: $command"
cat >"$work/run-entry.sh" <<EOF
$command &
viewer=\$!
trap 'kill "\$viewer" 2>/dev/null || true' EXIT
window=\$(timeout 30 xdotool search --sync --name '^Lumikett\$' | head -n 1)
[ -n "\$window" ] || { echo "no window named Lumikett" >&2; exit 1; }
sleep 1
kill -0 "\$viewer" || { echo "the program ended" >&2; exit 1; }
class=\$(xprop -id "\$window" WM_CLASS | sed 's/.*", "//; s/"\$//')
[ "\$class" = "$window_class" ] ||
  { echo "window class \$class, but the entry's StartupWMClass is $window_class" >&2; exit 1; }
import -window root "$build/package-check.png"
EOF
HOME=$work XDG_RUNTIME_DIR=$work tests/ui/with_xvfb.sh sh -eu "$work/run-entry.sh" ||
  fail "the desktop entry's command did not show the window"
say "  the window came up with class $window_class; screenshot $build/package-check.png"

say "dpkg -r lumikett"
$as_root dpkg -r lumikett
installed=""
[ "$(state)" = not-installed ] || fail "after dpkg -r the package is $(state)"
while read -r file; do
  [ ! -e "$file" ] || fail "dpkg -r left $file"
done <"$work/files"
while read -r folder; do
  if grep -qx "$folder" "$work/folders-before"; then
    [ -d "$folder" ] || fail "dpkg -r removed $folder, which was there before"
  else
    [ ! -e "$folder" ] || fail "dpkg -r left the folder $folder"
  fi
done <"$work/folders"
if ls /var/lib/dpkg/info/lumikett.* >/dev/null 2>&1; then
  fail "dpkg -r left $(ls /var/lib/dpkg/info/lumikett.*)"
fi
if [ -f /usr/share/applications/mimeinfo.cache ] &&
   grep -q "$id.desktop" /usr/share/applications/mimeinfo.cache; then
  fail "the desktop database still offers the removed entry"
fi
say "removed: no file, folder or dpkg record of the package is left"
say "passed"
