"""A picture with known pixels, and where a screenshot shows it at 1:1.
  screen_picture.py make GIF WIDTH HEIGHT
      writes a GIF of 256 colours in a pattern that never repeats, so that only an exact,
      unscaled, unshifted copy of it matches
  screen_picture.py find SCREENSHOT GIF DESKTOP
      looks for every pixel of GIF, unchanged, in SCREENSHOT; prints its top-left corner and
      how far the window around it reaches past each edge of it (left right top bottom), to
      the first pixel of the desktop's colour (RRGGBB) along the picture's middle row and
      column. Exits 1 when the picture is not there whole.
  screen_picture.py corner SCREENSHOT GIF DESKTOP
      for a picture larger than its window: looks for the part of GIF from its top-left
      corner, unchanged, in SCREENSHOT; prints where it shows, how much of it shows (width
      height), and how far the window reaches past that part on each side to the desktop
      (left right top bottom), as find does. Exits 1 when the corner is not there.
Needs Pillow (Debian's python3-pil)."""
import sys

from PIL import Image


def colour(index):
    # 256 colours far apart from each other: three bits of red, three of green, two of blue.
    return ((index >> 5) * 255 // 7, ((index >> 2) & 7) * 255 // 7, (index & 3) * 255 // 3)


def make(path, width, height):
    picture = Image.new("P", (width, height))
    picture.putpalette([channel for index in range(256) for channel in colour(index)])
    # Steps of 7 across and 37 down, both prime to 256, so that neighbours differ; the term
    # in x*y keeps the pattern from repeating, so no shifted copy matches either.
    picture.putdata([(x * 7 + y * 37 + (x * y) // 5) % 256 for y in range(height) for x in range(width)])
    picture.save(path, format="GIF", optimize=False)


def find(screenshot_path, picture_path, desktop):
    shot = Image.open(screenshot_path).convert("RGB")
    picture = Image.open(picture_path).convert("RGB")
    width, height = picture.size
    wanted = picture.tobytes()
    screen = shot.tobytes()
    first_row = wanted[:width * 3]
    start = screen.find(first_row)
    # Each place the picture's first row shows, whole on one row of the screen.
    while start != -1:
        y, x = divmod(start // 3, shot.width)
        if start % 3 == 0 and x + width <= shot.width and y + height <= shot.height and \
                shot.crop((x, y, x + width, y + height)).tobytes() == wanted:
            return x, y, margins(shot, (x, y, width, height), desktop)
        start = screen.find(first_row, start + 1)
    return None


def corner(screenshot_path, picture_path, desktop):
    shot = Image.open(screenshot_path).convert("RGB")
    picture = Image.open(picture_path).convert("RGB")
    shown, wanted = shot.load(), picture.load()
    probe = min(64, picture.width)
    first = picture.crop((0, 0, probe, 1)).tobytes()
    screen = shot.tobytes()
    start = screen.find(first)
    while start != -1:
        y, x = divmod(start // 3, shot.width)
        if start % 3 == 0 and x + probe <= shot.width:
            # As far as the picture goes on unchanged along its first row and its first column.
            width = probe
            while x + width < shot.width and width < picture.width and shown[x + width, y] == wanted[width, 0]:
                width += 1
            height = 1
            while y + height < shot.height and height < picture.height and shown[x, y + height] == wanted[0, height]:
                height += 1
            if shot.crop((x, y, x + width, y + height)).tobytes() == picture.crop((0, 0, width, height)).tobytes():
                return x, y, width, height, margins(shot, (x, y, width, height), desktop)
        start = screen.find(first, start + 1)
    return None


def margins(shot, place, desktop):
    x, y, width, height = place
    background = tuple(int(desktop[i:i + 2], 16) for i in (0, 2, 4))
    pixels = shot.load()

    def reach(start, step, inside):
        # Pixels of the window from the picture's edge outwards, to the desktop.
        count, (px, py) = 0, start
        while inside(px, py) and pixels[px, py] != background:
            count += 1
            px, py = px + step[0], py + step[1]
        return count

    in_shot = lambda px, py: 0 <= px < shot.width and 0 <= py < shot.height
    middle_x, middle_y = x + width // 2, y + height // 2
    return (reach((x - 1, middle_y), (-1, 0), in_shot), reach((x + width, middle_y), (1, 0), in_shot),
            reach((middle_x, y - 1), (0, -1), in_shot), reach((middle_x, y + height), (0, 1), in_shot))


def main(argv):
    if len(argv) == 4 and argv[0] == "make":
        make(argv[1], int(argv[2]), int(argv[3]))
    elif len(argv) == 4 and argv[0] == "find":
        found = find(argv[1], argv[2], argv[3])
        if found is None:
            return 1
        x, y, around = found
        print(x, y, *around)
    elif len(argv) == 4 and argv[0] == "corner":
        found = corner(argv[1], argv[2], argv[3])
        if found is None:
            return 1
        x, y, width, height, around = found
        print(x, y, width, height, *around)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
