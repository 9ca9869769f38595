#!/bin/sh
# What dpkg-deb --info and --contents show of the package: its control fields, and every
# file at the place Debian and the desktop look for it, with root's ownership and Debian's
# modes, and nothing more.
# Usage: package_contents.sh PACKAGE_LIST VERSION COMPLETIONS_DIR (below /usr, as
# bash-completion's), PACKAGE_LIST being CPack's list of the files it made
set -eu
version=$2 completions=$3
. "$(dirname "$0")/package_root.sh"
package_file "$1"

problems=0
fail() { echo "package_contents.sh: $*" >&2; problems=$((problems + 1)); }
field() { dpkg-deb --field "$deb" "$1"; }

dpkg-deb --info "$deb" >/dev/null || fail "dpkg-deb --info cannot read the package"
for pair in "Package=lumikett" "Version=$version" "Architecture=$(dpkg --print-architecture)" \
            "Section=graphics" "Priority=optional"; do
  name=${pair%%=*} want=${pair#*=}
  got=$(field "$name")
  [ "$got" = "$want" ] || fail "$name: got '$got', want '$want'"
done
case $(field Maintainer) in
  ?*" <"?*@?*">") ;;
  *) fail "Maintainer: got '$(field Maintainer)', want 'Name <address>'" ;;
esac
[ "$(field Description | wc -l)" -ge 3 ] || fail "Description: no long description"

# The libraries come from dpkg-shlibdeps; the font and Qt's translations are named by hand.
# Qt's libraries go by the names of the packages that hold them on the release that built
# the package (Debian 13 calls Qt's core libqt6core6t64, and still installs a package that
# asks for libqt6core6 by it).
holder() { dpkg -S "*/$1" 2>/dev/null | head -n 1 | sed 's/:.*//' | grep . || echo "the package of $1"; }
dependencies=$(field Depends | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//')
for package in libc6 libstdc++6 "$(holder libQt6Core.so.6)" "$(holder libQt6Gui.so.6)" \
               "$(holder libQt6Widgets.so.6)" fonts-wqy-microhei qt6-translations-l10n; do
  printf '%s\n' "$dependencies" | grep -qx "$package" ||
    fail "Depends lacks $package: $(field Depends)"
done

[ "$(field Recommends)" = "qt6-wayland" ] || fail "Recommends: got '$(field Recommends)', want 'qt6-wayland'"

listing=$(dpkg-deb --contents "$deb")
odd_folders=$(printf '%s\n' "$listing" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')
[ -z "$odd_folders" ] || fail "folders not drwxr-xr-x root/root: $odd_folders"
got=$(printf '%s\n' "$listing" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | sort)
icons=./usr/share/icons/hicolor
want=$(sort <<WANT
-rwxr-xr-x root/root ./usr/bin/lumikett
-rw-r--r-- root/root ./usr/share/applications/invalid.lumikett.Lumikett.desktop
-rw-r--r-- root/root ./usr/share/metainfo/invalid.lumikett.Lumikett.metainfo.xml
-rw-r--r-- root/root $icons/16x16/apps/invalid.lumikett.Lumikett.png
-rw-r--r-- root/root $icons/32x32/apps/invalid.lumikett.Lumikett.png
-rw-r--r-- root/root $icons/48x48/apps/invalid.lumikett.Lumikett.png
-rw-r--r-- root/root $icons/scalable/apps/invalid.lumikett.Lumikett.svg
-rw-r--r-- root/root ./usr/share/man/man1/lumikett.1.gz
-rw-r--r-- root/root ./usr/$completions/lumikett
-rw-r--r-- root/root ./usr/share/doc/lumikett/copyright
-rw-r--r-- root/root ./usr/share/doc/lumikett/changelog.gz
WANT
)
if [ "$got" != "$want" ]; then
  fail "the files differ from what a desktop program's package holds (- wanted, + got):"
  work=$(mktemp -d)
  printf '%s\n' "$want" >"$work/want"
  printf '%s\n' "$got" | diff -u "$work/want" - | tail -n +3 >&2 || true
  rm -rf "$work"
fi

[ "$problems" -eq 0 ] || exit 1
echo "package_contents.sh: $(printf '%s\n' "$got" | wc -l) files as wanted"
