#!/bin/sh
# The program as the package holds it runs from where dpkg-deb -x puts it: --version, and
# decode and encode, which must give what the program built beside it gives.
# Usage: unpacked_program.sh PACKAGE_LIST VERSION GIF BUILT_LUMIKETT (PACKAGE_LIST being
# CPack's list of the files it made)
set -eu
version=$2 gif=$3 built=$4
. "$(dirname "$0")/package_root.sh"
package_file "$1"
unpack_package "$deb"
lumikett=$root/usr/bin/lumikett
work=$scratch/work
mkdir "$work"

fail() { echo "unpacked_program.sh: $*" >&2; exit 1; }

got=$("$lumikett" --version) || fail "--version failed"
[ "$got" = "lumikett $version" ] || fail "--version: got '$got', want 'lumikett $version'"

"$lumikett" decode "$gif" "$work/packaged.bmp" || fail "decode $gif failed"
"$built" decode "$gif" "$work/built.bmp"
cmp -s "$work/packaged.bmp" "$work/built.bmp" || fail "decode: the packaged program's BMP differs"

# A failure: exit 1, one line on standard error, no OUT.
status=0
"$lumikett" decode "$root/usr/share/doc/lumikett/copyright" "$work/none.bmp" 2>"$work/errors" ||
  status=$?
[ "$status" -eq 1 ] || fail "decode of a text file: got exit $status, want 1"
[ "$(wc -l <"$work/errors")" -eq 1 ] || fail "decode of a text file: want one line, got: $(cat "$work/errors")"
[ ! -e "$work/none.bmp" ] || fail "decode of a text file left an OUT"

# encode goes through Qt's image reader: the package's own icon, there and back.
icon=$root/usr/share/icons/hicolor/48x48/apps/invalid.lumikett.Lumikett.png
"$lumikett" encode "$icon" "$work/icon.gif" || fail "encode of the icon failed"
"$lumikett" decode "$work/icon.gif" "$work/icon.bmp" || fail "decode of the encoded icon failed"
"$built" decode "$work/icon.gif" "$work/icon-built.bmp"
cmp -s "$work/icon.bmp" "$work/icon-built.bmp" || fail "the encoded icon decodes differently"
echo "unpacked_program.sh: --version, decode and encode of the unpacked package work"
