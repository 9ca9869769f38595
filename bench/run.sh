#!/usr/bin/env bash
# Builds the benchmark inputs when any is missing, runs the benchmarks of a build folder and
# prints the tables for bench/README.md.
# Usage: bench/run.sh BUILD_DIR   (environment: LUMIKETT_BENCH_INPUTS, BENCH_REPETITIONS)
set -euo pipefail
BUILD=$(cd "${1:-build/bench}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
SHARED=$(cd "$HERE/../.." && pwd)/shared
export LUMIKETT_BENCH_INPUTS=${LUMIKETT_BENCH_INPUTS:-/tmp/lumikett-gif-inputs}
REPETITIONS=${BENCH_REPETITIONS:-10}

for name in photo_1024x768 photo_4096x3072 photo_4096x3072_interlaced photo_8192x8192 \
            screen_1920x1080 screen_3840x2160 noise_4096x3072; do
  if [ ! -s "$LUMIKETT_BENCH_INPUTS/$name.gif" ]; then
    "$SHARED/bench/make_inputs.sh" "$LUMIKETT_BENCH_INPUTS"
    break
  fi
done

# Random interleaving spreads the machine's slow spells over every rival alike.
"$BUILD/bench/codec_bench" --benchmark_enable_random_interleaving=true \
  --benchmark_repetitions="$REPETITIONS" --benchmark_min_time=0.2 \
  --benchmark_out="$BUILD/codec_bench.json" --benchmark_out_format=json \
  --benchmark_display_aggregates_only=true
python3 "$HERE/report.py" "$BUILD/codec_bench.json" | tee "$BUILD/codec_bench.md"
echo
echo "Decoder peak heap during ReadGifFile:"
echo
"$BUILD/bench/decoder_heap" | tee -a "$BUILD/codec_bench.md"
