#!/usr/bin/env python3
"""Turns codec_bench's JSON (all repetitions) into the Markdown table of bench/README.md:
the median Mpx/s of every rival and each one's ratio to giflib's median on the same input."""
import json
import statistics
import sys
from collections import defaultdict


def main(path):
    with open(path) as f:
        data = json.load(f)
    rates = defaultdict(list)
    for run in data["benchmarks"]:
        if run.get("run_type") == "iteration" and "Mpx/s" in run and not run.get("error_occurred"):
            rates[run["run_name"] if "run_name" in run else run["name"]].append(run["Mpx/s"])
    median = {name: statistics.median(values) for name, values in rates.items()}
    runs = max((len(v) for v in rates.values()), default=0)

    inputs = []
    for name in median:
        kind, picture, _ = name.split("/")
        if picture not in inputs:
            inputs.append(picture)
    order = {"photo": 0, "screen": 1, "noise": 2}
    inputs.sort(key=lambda p: (order.get(p.split("_")[0], 3), p))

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


if __name__ == "__main__":
    main(sys.argv[1])
