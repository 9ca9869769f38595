#!/usr/bin/env python3
"""Writes damaged copies of GIFs for the before-and-after digests of codec_digest: each file
cut off at five points and with bytes changed at random past its header. Deterministic
(the seed is the file's name), so two runs write the same files.
Usage: make_damaged_inputs.py OUTDIR FILE_OR_FOLDER..."""
import os
import random
import sys

MAX_SIZE = 8 << 20  # larger files add time, not cases


def sources(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, names in sorted(os.walk(path)):
                for name in sorted(names):
                    if name.endswith(".gif"):
                        yield os.path.join(folder, name)
        else:
            yield path


def main(argv):
    out = argv[0]
    os.makedirs(out, exist_ok=True)
    written = 0
    for path in sources(argv[1:]):
        with open(path, "rb") as f:
            data = f.read()
        if not data or len(data) > MAX_SIZE:
            continue
        stem = "_".join(path.split(os.sep)[-2:]).replace(".", "_")
        rnd = random.Random(stem)
        variants = {f"cut{share}": data[: len(data) * share // 100] for share in (10, 30, 50, 80, 99)}
        for round_ in range(3):
            changed = bytearray(data)
            for _ in range(1 + round_ * 4):
                at = rnd.randrange(min(13, len(data) - 1), len(data))
                changed[at] = rnd.randrange(256)
            variants[f"flip{round_}"] = bytes(changed)
        for kind, content in variants.items():
            with open(os.path.join(out, f"{stem}_{kind}.gif"), "wb") as f:
                f.write(content)
            written += 1
    print(f"{written} damaged files in {out}")


if __name__ == "__main__":
    main(sys.argv[1:])
