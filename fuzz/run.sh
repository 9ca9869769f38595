#!/bin/sh
# Runs every fuzz target for SECONDS each, seeded from the GIF corpus in tests/data.
# Usage: fuzz/run.sh BUILD_DIR SECONDS [WORKERS]
# Corpora grow under BUILD_DIR/fuzz-corpus/ and survive between runs; a crash leaves its
# input in BUILD_DIR/fuzz-artifacts/ and fails the run. WORKERS > 1 runs each target in
# libFuzzer's fork mode with that many processes.
set -eu

build=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS [WORKERS]}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS [WORKERS]}
workers=${3:-1}
here=$(cd "$(dirname "$0")" && pwd)
corpus_source="$here/../tests/data/gif-corpus"

seeds="$build/fuzz-seeds"
if [ ! -d "$seeds/files" ]; then
  # Seeds of nothing would let every target pass on what it finds alone.
  if [ -z "$(find "$corpus_source" -type f -name '*.gif' 2>/dev/null | head -n 1)" ]; then
    echo "fuzz/run.sh: no GIF in $corpus_source to seed the targets" >&2
    exit 1
  fi
  mkdir -p "$seeds/files"
  find "$corpus_source" -type f -name '*.gif' | while IFS= read -r f; do
    cp "$f" "$seeds/files/$(printf '%s' "$f" | cksum | cut -d' ' -f1).gif"
  done
  "$build/fuzz/image_part_seeds" "$seeds/image-parts" "$corpus_source" >/dev/null
fi

# Large enough for every corpus file's first image to matter; hostile shapes need no more.
common="-max_total_time=$seconds -timeout=20 -rss_limit_mb=3072 -max_len=65536 -print_final_stats=1"
if [ "$workers" -gt 1 ]; then
  common="$common -fork=$workers -ignore_crashes=0"
fi

mkdir -p "$build/fuzz-artifacts"
failed=""
run() {  # run TARGET SEED_DIR
  target=$1
  mkdir -p "$build/fuzz-corpus/$target"
  echo "== $target: ${seconds}s"
  # shellcheck disable=SC2086
  if ! "$build/fuzz/$target" $common -artifact_prefix="$build/fuzz-artifacts/$target-" \
      "$build/fuzz-corpus/$target" "$2" >"$build/fuzz-$target.log" 2>&1; then
    failed="$failed $target"
    tail -n 60 "$build/fuzz-$target.log"
  fi
  # The last progress line: executions, coverage (cov: edges, ft: features), corpus size.
  grep -E '^#[0-9]+' "$build/fuzz-$target.log" | tail -n 1 || true
}

run fuzz_reader "$seeds/files"
run fuzz_decoder "$seeds/image-parts"
run fuzz_round_trip "$seeds/image-parts"
run fuzz_giflib_differential "$seeds/files"

if [ -n "$failed" ]; then
  echo "fuzzing found a fault in:$failed (inputs in $build/fuzz-artifacts/)" >&2
  exit 1
fi
echo "fuzzing: no faults"
