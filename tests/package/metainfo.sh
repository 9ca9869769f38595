#!/bin/sh
# The AppStream metadata passes appstreamcli validate; a software centre of this release,
# reading it as its own AppStream library does, finds the developers' name and the
# homepage; and the size it gives for its screenshot is that of the picture in the
# repository, which a new screenshot may change.
# Usage: metainfo.sh METAINFO SCREENSHOT
set -eu
metainfo=$1 screenshot=$2

appstreamcli validate --no-net --explain "$metainfo"

# What the library made of the file, as the catalogue data a software centre reads:
# AppStream 0.16 and 1.0 know the developers by different tags.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
appstreamcli convert "$metainfo" "$work/catalogue.yml" >/dev/null
for wanted in "C: The Lumikett developers" "zh_CN: Lumikett 开发者" "homepage: https://lumikett.invalid/"; do
  grep -q "^ *$wanted\$" "$work/catalogue.yml" || {
    echo "metainfo.sh: a software centre does not find '$wanted' in:" >&2
    cat "$work/catalogue.yml" >&2
    exit 1
  }
done

declared=$(sed -n 's/.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\1x\2/p' "$metainfo")
actual=$(identify -format '%wx%h' "$screenshot")
[ "$declared" = "$actual" ] || {
  echo "metainfo.sh: the screenshot is $actual, the metadata says ${declared:-nothing}" >&2
  exit 1
}
echo "metainfo.sh: valid, with the developers and the homepage; the screenshot's size is $actual as declared"
