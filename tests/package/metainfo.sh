#!/bin/sh
# The AppStream metadata passes appstreamcli validate, and the size it gives for its
# screenshot is that of the picture in the repository, which a new screenshot may change.
# Usage: metainfo.sh METAINFO SCREENSHOT
set -eu
metainfo=$1 screenshot=$2

appstreamcli validate --no-net --explain "$metainfo"

declared=$(sed -n 's/.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\1x\2/p' "$metainfo")
actual=$(identify -format '%wx%h' "$screenshot")
[ "$declared" = "$actual" ] || {
  echo "metainfo.sh: the screenshot is $actual, the metadata says ${declared:-nothing}" >&2
  exit 1
}
echo "metainfo.sh: valid; the screenshot's size is $actual as declared"
