#!/usr/bin/env python3
"""Times two commands as whole processes, in turn (A B A B ...), after one warm-up run of
each, and prints a Markdown row of the median wall seconds, peak resident memory and the
ratio B/A (how many times faster A is).
Usage: whole_process.py LABEL ROUNDS -- COMMAND_A... -- COMMAND_B..."""
import os
import statistics
import subprocess
import sys
import time


def run(command):
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(command)}")
    return seconds, usage.ru_maxrss  # KiB on Linux


def main(argv):
    label, rounds = argv[0], int(argv[1])
    rest = argv[2:]
    first = rest.index("--")
    second = rest.index("--", first + 1)
    a, b = rest[first + 1:second], rest[second + 1:]
    run(a)
    run(b)
    times = {"a": [], "b": []}
    memory = {"a": [], "b": []}
    for _ in range(rounds):
        for key, command in (("a", a), ("b", b)):
            seconds, rss = run(command)
            times[key].append(seconds)
            memory[key].append(rss)
    ta, tb = statistics.median(times["a"]), statistics.median(times["b"])
    print(f"| {label} | {ta:.3f} s, {max(memory['a']) / 1024:.0f} MiB | "
          f"{tb:.3f} s, {max(memory['b']) / 1024:.0f} MiB | {tb / ta:.2f}× |")


if __name__ == "__main__":
    main(sys.argv[1:])
