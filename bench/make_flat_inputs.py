#!/usr/bin/env python3
"""Draws the two flat benchmark inputs beside those of make_inputs.sh, as PNG, for
ImageMagick to write as GIF. Deterministic (fixed seeds); text without anti-aliasing, so
the colours stay few and the LZW strings long.
  ui_2560x1440.png        a settings window: flat panels, buttons, lists, lines of text;
                          nine colours
  document_4000x3000.png  a page of text in black on white, two colours, the glyphs
                          scaled up as a scan at 300 dpi shows them
Usage: make_flat_inputs.py OUTDIR"""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFont

WORDS = ("the quick brown fox jumps over lazy dog picture viewer open save load file edit view "
         "help colour palette index width height pixel bitmap code table clear stream block "
         "header image frame settings display window print export").split()


def sentence(rnd, count):
    return " ".join(rnd.choice(WORDS) for _ in range(count))


def ui_picture(path):
    width, height = 2560, 1440
    rnd = random.Random(2560)
    font = ImageFont.load_default()
    im = Image.new("RGB", (width, height), (246, 245, 244))
    d = ImageDraw.Draw(im)
    d.fontmode = "1"
    d.rectangle([0, 0, width, 46], fill=(53, 132, 228))                     # header bar
    d.text((20, 16), "Settings - " + sentence(rnd, 3), fill=(255, 255, 255), font=font)
    d.rectangle([0, 47, 360, height], fill=(235, 235, 235))                 # sidebar
    for i, y in enumerate(range(70, height - 40, 36)):
        if i == 4:
            d.rectangle([8, y - 8, 352, y + 20], fill=(53, 132, 228))
        d.text((28, y), sentence(rnd, 2).title(), fill=(255, 255, 255) if i == 4 else (46, 52, 54), font=font)
    for column in range(2):                                                 # two columns of cards
        x0 = 400 + column * 1070
        y = 80
        while y < height - 220:
            rows = rnd.randint(3, 9)
            y1 = y + 24 + rows * 34
            d.rectangle([x0, y, x0 + 1030, y1], fill=(255, 255, 255), outline=(205, 199, 194))
            d.text((x0 + 16, y + 8), sentence(rnd, 2).upper(), fill=(119, 118, 123), font=font)
            for r in range(rows):
                ry = y + 30 + r * 34
                d.line([x0 + 1, ry - 4, x0 + 1029, ry - 4], fill=(222, 221, 218))
                d.text((x0 + 16, ry + 6), sentence(rnd, rnd.randint(2, 12)), fill=(46, 52, 54), font=font)
                kind = rnd.randrange(3)
                if kind == 0:                                               # a switch
                    on = rnd.random() < 0.5
                    d.rounded_rectangle([x0 + 960, ry + 2, x0 + 1010, ry + 24], 11,
                                        fill=(53, 132, 228) if on else (205, 199, 194))
                    cx = x0 + 999 if on else x0 + 971
                    d.ellipse([cx - 9, ry + 4, cx + 9, ry + 22], fill=(255, 255, 255))
                elif kind == 1:                                             # a button
                    d.rectangle([x0 + 900, ry + 1, x0 + 1010, ry + 25], fill=(222, 221, 218),
                                outline=(205, 199, 194))
                    d.text((x0 + 920, ry + 7), rnd.choice(WORDS).title(), fill=(46, 52, 54), font=font)
            y = y1 + 30
    d.rectangle([400, height - 150, width - 40, height - 40], fill=(255, 255, 255), outline=(205, 199, 194))
    for i in range(3):
        d.text((420, height - 136 + i * 30), sentence(rnd, 30), fill=(46, 52, 54), font=font)
    d.rectangle([width - 300, height - 120, width - 60, height - 70], fill=(224, 27, 36))  # one warning
    d.text((width - 280, height - 100), "Discard changes", fill=(255, 255, 255), font=font)
    im.save(path)


def document_page(path):
    width, height, scale = 4000, 3000, 4
    rnd = random.Random(4000)
    font = ImageFont.load_default()
    # Drawn at a quarter of the size and scaled up without smoothing, so it stays two colours.
    small = Image.new("1", (width // scale, height // scale), 1)
    d = ImageDraw.Draw(small)
    d.fontmode = "1"
    margin = 60
    y = 50
    d.text((margin, y), sentence(rnd, 5).upper(), fill=0, font=font)
    y += 30
    while y < height // scale - 50:
        for _ in range(rnd.randint(3, 9)):                                  # a paragraph
            if y >= height // scale - 50:
                break
            line = sentence(rnd, 40)[: (width // scale - 2 * margin) // 6]
            d.text((margin, y), line, fill=0, font=font)
            y += 13
        y += 12
    d.line([margin, height // scale - 30, width // scale - margin, height // scale - 30], fill=0)
    small.resize((width, height), Image.NEAREST).save(path)


def main(argv):
    out = argv[0]
    os.makedirs(out, exist_ok=True)
    ui_picture(os.path.join(out, "ui_2560x1440.png"))
    document_page(os.path.join(out, "document_4000x3000.png"))


if __name__ == "__main__":
    main(sys.argv[1:])
