#!/usr/bin/env python3
"""The median wall time of the save benchmark at each core count, as a Markdown table with
each count's time against one core's.
Usage: cores.py COUNT=JSON..."""
import json
import statistics
import sys


def median_ms(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    return statistics.median(r["real_time"] for r in runs
                             if r.get("run_type") == "iteration" and r["name"].startswith("save/"))


def main(argv):
    figures = [(int(count), median_ms(path)) for count, path in (a.split("=", 1) for a in argv)]
    one = figures[0][1]
    print("| cores | " + " | ".join(str(count) for count, _ in figures) + " |")
    print("|---|" + "---|" * len(figures))
    print("| ms | " + " | ".join(f"{ms:.0f} ({ms / one:.2f}×)" for _, ms in figures) + " |")


if __name__ == "__main__":
    main(sys.argv[1:])
