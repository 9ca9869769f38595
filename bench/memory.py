#!/usr/bin/env python3
"""The memory peaks of large pictures, each a process of its own, as a Markdown table:
  lumikett encode of the RGBA PNGs: wall time and the process's resident peak, against one
    32-bit copy of the picture and one 8-bit copy (1.35 x the 32-bit size) plus 64 MiB
  Load GIF and Open in the window (window_memory): the peak over the resident size before,
    against the picture's own array (1.1 x its size) plus 64 MiB
  Open of a translucent picture, which the view composes over its colour, and Load GIF then
    Save GIF of the largest GIF: against 1.25 x the picture's array plus 64 MiB
The inputs are those of make_large_inputs.py, in FOLDER/large.
Usage: memory.py BUILD_DIR FOLDER"""
import os
import re
import subprocess
import sys
import tempfile
import time

MIB = 1 << 20


def run(command):
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    out, err = process.stdout.read(), process.stderr.read()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(command)}\n{err}")
    return seconds, usage.ru_maxrss * 1024, out


def side(name):
    return [int(v) for v in re.search(r"(\d+)x(\d+)", name).groups()]


def row(what, name, seconds, peak, bound):
    verdict = "within" if peak <= bound else "**over**"
    print(f"| {what} | {name} | {seconds:.2f} s | {peak / MIB:.0f} MiB | {bound / MIB:.0f} MiB ({verdict}) |")


def main(argv):
    build, folder = argv[0], os.path.join(argv[1], "large")
    lumikett = os.path.join(build, "lumikett")
    window = os.path.join(build, "bench", "window_memory")
    print("| command | input | time | peak | bound |")
    print("|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as out:
        for name in ("rgba_8192x8192.png", "rgba_16384x16384.png"):
            width, height = side(name)
            seconds, peak, _ = run([lumikett, "encode", os.path.join(folder, name), os.path.join(out, "out.gif")])
            row("lumikett encode", name, seconds, peak, 1.35 * width * height * 4 + 64 * MIB)
    eight_bits = lambda w, h: (w + 3) // 4 * 4 * h
    thirty_two_bits = lambda w, h: 4 * w * h
    with tempfile.TemporaryDirectory() as out:
        for mode, name, pixel_bytes, factor in (("load", "large_32767x32767.gif", eight_bits, 1.1),
                                                ("load", "declared_32767x32767.gif", eight_bits, 1.1),
                                                ("open", "rgba_16384x16384.png", thirty_two_bits, 1.1),
                                                ("open", "translucent_16384x16384.png", thirty_two_bits, 1.25),
                                                ("save", "large_32767x32767.gif", eight_bits, 1.25)):
            extra = [os.path.join(out, "saved.gif")] if mode == "save" else []
            _, _, line = run([window, mode, os.path.join(folder, name)] + extra)
            seconds, before, peak = (float(v) for v in
                                     re.search(r"([\d.]+) s, resident before (\d+) KiB, peak (\d+) KiB", line).groups())
            width, height = side(name)
            what = {"load": "Load GIF", "open": "Open", "save": "Load GIF, Save GIF"}[mode]
            row(what, name, seconds, (peak - before) * 1024, factor * pixel_bytes(width, height) + 64 * MIB)


if __name__ == "__main__":
    main(sys.argv[1:])
