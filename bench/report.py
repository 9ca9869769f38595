#!/usr/bin/env python3
"""Turns the JSON of codec_bench and picture_bench (all repetitions) into the Markdown tables
of bench/README.md: the median Mpx/s of every rival and each one's ratio to the reference
(giflib for the codec, Qt's reader for Load GIF) on the same input.
Usage: report.py CODEC_JSON [PICTURE_JSON]"""
import json
import statistics
import sys
from collections import defaultdict


def main(paths):
    rates = defaultdict(list)
    milliseconds = defaultdict(list)
    data = None
    for path in paths:
        with open(path) as f:
            loaded = json.load(f)
        data = data or loaded
        for run in loaded["benchmarks"]:
            if run.get("run_type") == "iteration" and "Mpx/s" in run and not run.get("error_occurred"):
                name = run.get("run_name", run["name"])
                rates[name].append(run["Mpx/s"])
                milliseconds[name].append(run["real_time"])
    median = {name: statistics.median(values) for name, values in rates.items()}
    runs = max((len(v) for v in rates.values()), default=0)

    inputs = []
    for name in median:
        kind, picture, _ = name.split("/")
        if kind in ("decode", "encode") and picture not in inputs:
            inputs.append(picture)
    order = {"photo": 0, "screen": 1, "ui": 2, "document": 3, "noise": 4}
    inputs.sort(key=lambda p: (order.get(p.split("_")[0], 5), p))

    def rate(kind, picture, rival):
        return median.get(f"{kind}/{picture}/{rival}")

    def cell(value):
        return "–" if value is None else f"{value:.0f}" if value >= 100 else f"{value:.1f}"

    def ratio(value, base):
        return "–" if value is None or not base else f"{value / base:.2f}×"

    ctx = data.get("context", {})
    print(f"{runs} repetitions each, random interleaving; medians. {ctx.get('date', '')}, "
          f"{ctx.get('num_cpus', '?')} CPUs, load average "
          f"{', '.join(f'{x:.1f}' for x in ctx.get('load_avg', []))}.")
    print()
    print("Decode, million pixels per second (ratio to giflib):")
    print()
    print("| input | lumikett (memory) | lumikett (file) | giflib | stb_image | memcpy |")
    print("|---|---|---|---|---|---|")
    for p in inputs:
        base = rate("decode", p, "giflib")
        cells = [p]
        for rival in ("lumikett", "lumikett_file", "giflib", "stb_image", "memcpy"):
            value = rate("decode", p, rival)
            cells.append(cell(value) if rival == "giflib" else f"{cell(value)} ({ratio(value, base)})")
        print("| " + " | ".join(cells) + " |")
    print()
    print("Encode, million pixels per second (ratio to giflib):")
    print()
    print("| input | lumikett | giflib |")
    print("|---|---|---|")
    for p in inputs:
        base = rate("encode", p, "giflib")
        ours = rate("encode", p, "lumikett")
        print(f"| {p} | {cell(ours)} ({ratio(ours, base)}) | {cell(base)} |")


    if not any(name.startswith("load/") for name in median):
        return
    print()
    print("Load GIF (read, decode, draw into the picture box) against Qt's reader on the same")
    print("file, million pixels per second (ratio to QImageReader):")
    print()
    print("| input | LoadGifPicture | QImageReader | Open (LoadPicture + box) |")
    print("|---|---|---|---|")
    for p in inputs:
        base = rate("load", p, "qt_reader")
        ours = rate("load", p, "lumikett")
        qt_open = rate("load", p, "qt_open")
        print(f"| {p} | {cell(ours)} ({ratio(ours, base)}) | {cell(base)} | {cell(qt_open)} ({ratio(qt_open, base)}) |")
    for name in sorted(n for n in median if n.startswith("save/")):
        ms = statistics.median(milliseconds[name])
        print()
        print(f"WriteGifFile of the {name.split('/')[1]} true-colour photo in process (256 colours, "
              f"encode, file): {ms:.0f} ms, {cell(median[name])} Mpx/s.")


if __name__ == "__main__":
    main(sys.argv[1:])
