#!/usr/bin/env bash
# Builds the benchmark inputs that are missing, runs the benchmarks of a build folder and
# prints the tables for bench/README.md (also kept in BUILD_DIR/bench.md).
# Usage: bench/run.sh BUILD_DIR   (environment: LUMIKETT_BENCH_INPUTS, BENCH_REPETITIONS)
set -euo pipefail
BUILD=$(cd "${1:-build/bench}" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
# The inputs stay in the build folder between runs; building them takes a minute or two.
export LUMIKETT_BENCH_INPUTS=${LUMIKETT_BENCH_INPUTS:-$BUILD/inputs}
REPETITIONS=${BENCH_REPETITIONS:-10}
INPUTS=$LUMIKETT_BENCH_INPUTS
TABLES=$BUILD/bench.md

"$HERE/make_inputs.sh" "$INPUTS"
# Pillow comes from Debian's python3-pil; a pyenv python3 may not see it.
PY=python3
"$PY" -c 'import PIL' 2>/dev/null || PY=/usr/bin/python3

# Random interleaving spreads the machine's slow spells over every rival alike.
FLAGS=(--benchmark_enable_random_interleaving=true --benchmark_repetitions="$REPETITIONS"
       --benchmark_min_time=0.2 --benchmark_display_aggregates_only=true --benchmark_out_format=json)
"$BUILD/bench/codec_bench" "${FLAGS[@]}" --benchmark_out="$BUILD/codec_bench.json"
JSON=("$BUILD/codec_bench.json")
if [ -x "$BUILD/bench/picture_bench" ]; then
  "$BUILD/bench/picture_bench" "${FLAGS[@]}" --benchmark_out="$BUILD/picture_bench.json"
  JSON+=("$BUILD/picture_bench.json")
fi
python3 "$HERE/report.py" "${JSON[@]}" > "$TABLES"

# Save GIF on 1, 2, 4 and all the cores, as the process sees them: the quantiser takes the
# threads Qt says the process may run (its CPU affinity), so taskset gives each count.
if [ -x "$BUILD/bench/picture_bench" ]; then
  CORES=$(nproc)
  SAVE_JSON=()
  for count in 1 2 4 "$CORES"; do
    [ "$count" -le "$CORES" ] || continue
    taskset -c "0-$((count - 1))" "$BUILD/bench/picture_bench" "${FLAGS[@]}" --benchmark_filter='^save/' \
      --benchmark_out="$BUILD/save_$count.json" > /dev/null
    SAVE_JSON+=("$count=$BUILD/save_$count.json")
  done
  {
    echo
    echo "WriteGifFile of the 4096×3072 photo by cores (median ms):"
    echo
    python3 "$HERE/cores.py" "${SAVE_JSON[@]}"
  } >> "$TABLES"
fi

{
  echo
  echo "Decoder peak heap during ReadGifFile:"
  echo
  "$BUILD/bench/decoder_heap"
} >> "$TABLES"

# Save GIF as whole processes: our command line against ImageMagick (with policy.xml, which
# lifts its memory caps, so it is not slowed by spilling to disk).
if [ -x "$BUILD/lumikett" ]; then
  OUT=$(mktemp -d)
  trap 'rm -rf "$OUT"' EXIT
  {
    echo
    echo "Save GIF as a whole process, median of 5 in turn (wall time, peak memory):"
    echo
    echo "| input | lumikett encode | convert +dither -colors 256 | ratio |"
    echo "|---|---|---|---|"
    python3 "$HERE/whole_process.py" "photo 4096×3072" 5 \
      -- "$BUILD/lumikett" encode "$INPUTS/save_photo_4096x3072.png" "$OUT/ours.gif" \
      -- env MAGICK_CONFIGURE_PATH="$HERE" \
         convert "$INPUTS/save_photo_4096x3072.png" +dither -colors 256 "$OUT/theirs.gif"
  } >> "$TABLES"
  # The same save from an 8-bit BMP, which needs no colour reduction, against giflib's
  # program: the BMPs are our decoder's reading of the GIF inputs.
  {
    echo
    echo "Save GIF of an 8-bit BMP as a whole process, median of 5 in turn (wall time, peak memory):"
    echo
    echo "| input | lumikett encode | giflib_encode | ratio |"
    echo "|---|---|---|---|"
    for name in photo_4096x3072 photo_4096x3072_interlaced screen_1920x1080 screen_3840x2160 noise_4096x3072; do
      [ -s "$INPUTS/$name.bmp" ] || "$BUILD/lumikett" decode "$INPUTS/$name.gif" "$INPUTS/$name.bmp"
      python3 "$HERE/whole_process.py" "$name" 5 \
        -- "$BUILD/lumikett" encode "$INPUTS/$name.bmp" "$OUT/ours.gif" \
        -- "$BUILD/bench/giflib_encode" "$INPUTS/$name.bmp" "$OUT/theirs.gif"
    done
  } >> "$TABLES"
fi
# Large pictures in bounded memory, each a process of its own.
if [ -x "$BUILD/lumikett" ] && [ -x "$BUILD/bench/window_memory" ]; then
  "$PY" "$HERE/make_large_inputs.py" "$INPUTS"
  {
    echo
    echo "Large pictures: wall time and resident peak, one process each:"
    echo
    "$PY" "$HERE/memory.py" "$BUILD" "$INPUTS"
  } >> "$TABLES"
fi
# The viewer itself on an X server and a Wayland compositor of its own.
if [ -x "$BUILD/lumikett" ]; then
  {
    echo
    echo "The viewer on a display server, lumikett document_4000x3000.gif at 1600x1000:"
    echo
    "$PY" "$HERE/display_memory.py" "$BUILD/lumikett" "$INPUTS/document_4000x3000.gif"
  } >> "$TABLES"
fi
cat "$TABLES"

# The other benchmark programs of the folder, as their authors run them.
for program in "$BUILD"/bench/*_bench; do
  case "$(basename "$program")" in codec_bench|picture_bench) continue ;; esac
  [ -x "$program" ] && "$program"
done
