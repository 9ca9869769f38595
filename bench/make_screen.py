#!/usr/bin/env python3
"""Draws a picture like a screenshot, as PNG, for ImageMagick to write as GIF: a desktop
with a panel of buttons, overlapping windows with gradient title bars, toolbars, a sidebar
and many lines of text, and on top a picture viewer showing PHOTO. The gradients and the
photo fill a 256-colour table once quantised, as a real screenshot's would; the flat areas
and the text give the LZW strings of one. Deterministic (a fixed seed).
Usage: make_screen.py WIDTH HEIGHT OUT.png [PHOTO]"""
import random
import sys

from PIL import Image, ImageDraw, ImageFont

WORDS = ("the quick brown fox jumps over lazy dog GIF LZW code table clear "
         "stream block header image colour palette index width height frame "
         "pixel bitmap viewer open save file edit view help").split()
DESKTOP = (58, 110, 165)
PANEL_HEIGHT = 28
LINE_HEIGHT = 14
TOOL_COLOURS = [(200, 60, 60), (60, 160, 60), (60, 60, 200), (220, 180, 40)]


def sentence(rnd, count):
    return " ".join(rnd.choice(WORDS) for _ in range(count))


def panel(d, rnd, font, width, height):
    """The panel along the bottom, with a row of buttons."""
    d.rectangle([0, height - PANEL_HEIGHT, width, height], fill=(212, 208, 200))
    for x in range(4, min(width, 900), 150):
        d.rectangle([x, height - 25, x + 140, height - 4], fill=(230, 228, 222), outline=(128, 128, 128))
        d.text((x + 8, height - 20), rnd.choice(WORDS).title(), fill=(0, 0, 0), font=font)


def window(d, rnd, font, width, height):
    """One window at a random place and size above the panel."""
    ww, wh = rnd.randint(width // 5, width // 2), rnd.randint(height // 5, height // 2)
    x0, y0 = rnd.randint(0, width - ww), rnd.randint(0, height - PANEL_HEIGHT - wh)
    x1, y1 = x0 + ww, y0 + wh
    d.rectangle([x0 + 4, y0 + 4, x1 + 4, y1 + 4], fill=(30, 60, 90))                   # shadow
    d.rectangle([x0, y0, x1, y1], fill=(255, 255, 255), outline=(90, 90, 90))
    for gx in range(x0 + 1, x1):                                                       # title bar
        f = (gx - x0) / ww
        d.line([gx, y0 + 1, gx, y0 + 22], fill=(int(10 + 156 * f), int(36 + 166 * f), int(106 + 134 * f)))
    d.text((x0 + 8, y0 + 6), sentence(rnd, 3), fill=(255, 255, 255), font=font)
    d.rectangle([x0 + 1, y0 + 23, x1 - 1, y0 + 48], fill=(236, 233, 216))              # toolbar
    for bx in range(x0 + 6, x1 - 30, 30):
        d.rectangle([bx, y0 + 27, bx + 20, y0 + 44], fill=rnd.choice(TOOL_COLOURS))
    sidebar = min(160, ww // 4)
    d.rectangle([x0 + 1, y0 + 49, x0 + sidebar, y1 - 1], fill=(245, 245, 245))
    y = y0 + 54
    while y < y1 - LINE_HEIGHT:                                                        # the text
        d.text((x0 + 6, y), rnd.choice(WORDS), fill=(40, 40, 40), font=font)
        line = sentence(rnd, rnd.randint(3, 30))
        d.text((x0 + sidebar + 8, y), line[: max(0, (ww - sidebar - 16) // 6)], fill=(0, 0, 0), font=font)
        y += LINE_HEIGHT
        if rnd.random() < 0.08:                                                        # a selected row
            d.rectangle([x0 + sidebar + 4, y, x1 - 4, y + 13], fill=(51, 153, 255))
            y += LINE_HEIGHT


def viewer(im, d, font, photo_path):
    """A picture viewer's window showing the photo, a third of the screen wide."""
    with Image.open(photo_path) as source:
        photo = source.convert("RGB")
    pw = im.width // 3
    photo = photo.resize((pw, pw * photo.height // photo.width))
    x0, y0 = im.width // 2, im.height // 8
    d.rectangle([x0 - 3, y0 - 26, x0 + pw + 2, y0 + photo.height + 2], fill=(255, 255, 255), outline=(90, 90, 90))
    d.rectangle([x0 - 2, y0 - 25, x0 + pw + 1, y0 - 3], fill=(10, 36, 106))
    d.text((x0 + 6, y0 - 20), "collage.png", fill=(255, 255, 255), font=font)
    im.paste(photo, (x0, y0))


def main(argv):
    width, height, out = int(argv[0]), int(argv[1]), argv[2]
    rnd = random.Random(1234)
    font = ImageFont.load_default()
    im = Image.new("RGB", (width, height), DESKTOP)
    d = ImageDraw.Draw(im)
    panel(d, rnd, font, width, height)
    for _ in range(max(3, (width * height) // (700 * 500))):  # more windows on a larger screen
        window(d, rnd, font, width, height)
    if len(argv) > 3:
        viewer(im, d, font, argv[3])
    im.save(out)


if __name__ == "__main__":
    main(sys.argv[1:])
