#!/usr/bin/env bash
# Builds the benchmark's inputs into FOLDER; a file already there is kept.
#   collage.png              four of scikit-image's sample photographs, each cut to 512x384,
#                            side by side in two rows: 1024x768 in true colour
#   photo_WxH.gif            the collage scaled to WxH, reduced to 256 colours with
#                            ImageMagick's default dithering: 1024x768, 4096x3072, 8192x8192
#   photo_4096x3072_interlaced.gif   the same, its rows interlaced
#   screen_WxH.gif           make_screen.py's desktop at 1920x1080 and 3840x2160, 256 colours
#                            without dithering (its PNG stays beside it)
#   noise_4096x3072.gif      each pixel one of 256 colours at random: LZW's worst case
#   ui_2560x1440.gif, document_4000x3000.gif   make_flat_inputs.py's pictures of few colours
#   save_photo_4096x3072.png the collage at 4096x3072 in true colour: what Save GIF starts from
# The GIFs are written by ImageMagick, which none of the benchmarks' rivals is.
# Usage: bench/make_inputs.sh FOLDER
set -euo pipefail
OUT=${1:?usage: bench/make_inputs.sh FOLDER}
HERE=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$OUT"
# Debian's policy caps ImageMagick's memory far below an 8192x8192 picture (policy.xml).
export MAGICK_CONFIGURE_PATH=$HERE

# scikit-image and Pillow are Debian's (python3-skimage, python3-pil); a python3 earlier on
# PATH (pyenv and the like) may not see them.
PY=python3
"$PY" -c 'import skimage, PIL' 2>/dev/null || PY=/usr/bin/python3
PHOTOS=$("$PY" -c 'import os, skimage; print(os.path.join(os.path.dirname(skimage.__file__), "data"))')

# Writes a file through a temporary name, so that a failure leaves no half file to be kept.
# write NAME COMMAND... (COMMAND writes "$OUT/tmp_NAME")
write() {
  local name=$1
  shift
  [ -s "$OUT/$name" ] && return 0
  "$@"
  mv "$OUT/tmp_$name" "$OUT/$name"
}

collage() {
  local tiles=() photo
  for photo in astronaut.png coffee.png chelsea.png rocket.jpg; do
    tiles+=("$OUT/tile_${#tiles[@]}.png")
    # Scaled to cover 512x384, then cut to it about the centre.
    convert "$PHOTOS/$photo" -resize '512x384^' -gravity center -extent 512x384 +repage "${tiles[-1]}"
  done
  convert \( "${tiles[0]}" "${tiles[1]}" +append \) \( "${tiles[2]}" "${tiles[3]}" +append \) -append +repage \
    "$OUT/tmp_collage.png"
  rm -f "${tiles[@]}"
}
write collage.png collage

photo() {  # photo NAME WxH [ImageMagick options...]
  local name=$1 size=$2
  shift 2
  convert "$OUT/collage.png" -resize "$size!" -colors 256 "$@" "$OUT/tmp_$name"
}
write photo_1024x768.gif photo photo_1024x768.gif 1024x768
write photo_4096x3072.gif photo photo_4096x3072.gif 4096x3072
write photo_4096x3072_interlaced.gif photo photo_4096x3072_interlaced.gif 4096x3072 -interlace GIF
write photo_8192x8192.gif photo photo_8192x8192.gif 8192x8192

screen() {  # screen W H
  write "screen_$1x$2.png" "$PY" "$HERE/make_screen.py" "$1" "$2" "$OUT/tmp_screen_$1x$2.png" "$OUT/collage.png"
  convert "$OUT/screen_$1x$2.png" +dither -colors 256 "$OUT/tmp_screen_$1x$2.gif"
}
write screen_1920x1080.gif screen 1920 1080
write screen_3840x2160.gif screen 3840 2160

# Through RGB rather than grey: ImageMagick's GIF writer cuts a grey picture to 64 levels.
noise() {
  "$PY" - "$OUT/noise.rgb" <<'PYTHON'
import random, sys
colours = [bytes((i, (i * 67 + 13) & 255, (i * 151 + 101) & 255)) for i in range(256)]
indices = random.Random(3072).randbytes(4096 * 3072)
with open(sys.argv[1], "wb") as out:
    out.write(b"".join(colours[i] for i in indices))
PYTHON
  convert -size 4096x3072 -depth 8 "rgb:$OUT/noise.rgb" +dither -colors 256 "$OUT/tmp_noise_4096x3072.gif"
  rm -f "$OUT/noise.rgb"
}
write noise_4096x3072.gif noise

flat() {  # flat NAME
  [ -s "$OUT/$1.png" ] || "$PY" "$HERE/make_flat_inputs.py" "$OUT"
  convert "$OUT/$1.png" +dither -colors 256 "$OUT/tmp_$1.gif"
}
write ui_2560x1440.gif flat ui_2560x1440
write document_4000x3000.gif flat document_4000x3000

save_photo() {
  convert "$OUT/collage.png" -resize '4096x3072!' "$OUT/tmp_save_photo_4096x3072.png"
}
write save_photo_4096x3072.png save_photo
