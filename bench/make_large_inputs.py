#!/usr/bin/env python3
"""Writes the large inputs of the memory benchmark into FOLDER/large, beside the inputs of
make_inputs.sh in FOLDER (it needs collage.png and screen_3840x2160.png from there):
  rgba_8192x8192.png, rgba_16384x16384.png  the photo collage scaled up, as 8-bit RGBA with
                                            every pixel opaque (1 GiB at 32 bits for the larger)
  translucent_16384x16384.png               the same picture with the collage's brightness as
                                            its alpha: translucent nearly everywhere
  large_32767x32767.gif                     screenshot tiles at the largest size the reader
                                            takes, written by Pillow's GIF writer
  declared_32767x32767.gif                  31 bytes: that size declared over one pixel
Files already there are kept.
Usage: make_large_inputs.py FOLDER"""
import os
import sys

from PIL import Image

Image.MAX_IMAGE_PIXELS = None  # these are our own files


def rgba(folder, side, name="rgba", translucent=False):
    path = os.path.join(folder, "large", f"{name}_{side}x{side}.png")
    if os.path.exists(path):
        return
    with Image.open(os.path.join(folder, "collage.png")) as collage:
        picture = collage.convert("RGB").resize((side, side), Image.BICUBIC)
    picture.putalpha(picture.convert("L") if translucent else 255)
    picture.save(path + ".tmp", format="PNG", compress_level=1)
    os.replace(path + ".tmp", path)


def large_gif(folder, side):
    path = os.path.join(folder, "large", f"large_{side}x{side}.gif")
    if os.path.exists(path):
        return
    with Image.open(os.path.join(folder, "screen_3840x2160.png")) as screen:
        tile = screen.convert("RGB").quantize(256, dither=Image.Dither.NONE)
    picture = Image.new("P", (side, side))
    picture.putpalette(tile.getpalette())
    for y in range(0, side, tile.height):
        for x in range(0, side, tile.width):
            picture.paste(tile, (x, y))
    picture.save(path + ".tmp", format="GIF", optimize=False)
    os.replace(path + ".tmp", path)


def declared_gif(folder, side):
    # Codes 256 (clear), 1 and 257 (end), 9 bits each, least significant bit first.
    codes = (256 | 1 << 9 | 257 << 18).to_bytes(4, "little")
    image = b"\x2c" + bytes(4) + side.to_bytes(2, "little") * 2 + b"\x00"
    data = b"GIF89a" + bytes(7) + image + b"\x08\x04" + codes + b"\x00\x3b"
    assert len(data) == 31
    with open(os.path.join(folder, "large", f"declared_{side}x{side}.gif"), "wb") as f:
        f.write(data)


def main(argv):
    folder = argv[0]
    os.makedirs(os.path.join(folder, "large"), exist_ok=True)
    rgba(folder, 8192)
    rgba(folder, 16384)
    rgba(folder, 16384, "translucent", translucent=True)
    large_gif(folder, 32767)
    declared_gif(folder, 32767)


if __name__ == "__main__":
    main(sys.argv[1:])
