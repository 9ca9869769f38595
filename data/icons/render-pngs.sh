#!/bin/sh
# Renders the committed PNG icons from their SVG sources (needs rsvg-convert, Debian's
# librsvg2-bin). The 16-pixel size has a drawing of its own, laid on whole pixels.
set -eu
cd "$(dirname "$0")"
rsvg-convert -w 16 -h 16 lumikett-16.svg -o lumikett-16.png
rsvg-convert -w 32 -h 32 lumikett.svg -o lumikett-32.png
rsvg-convert -w 48 -h 48 lumikett.svg -o lumikett-48.png
