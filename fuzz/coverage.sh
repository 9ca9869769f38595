#!/bin/sh
# Line and branch coverage that the fuzz corpora reach in the codec and the file layer.
# Usage: fuzz/coverage.sh FUZZ_BUILD_DIR
# Builds the targets once more with clang's source coverage (in FUZZ_BUILD_DIR-coverage),
# replays each target's corpus under FUZZ_BUILD_DIR/fuzz-corpus/ and prints llvm-cov's report.
set -eu

build=${1:?usage: fuzz/coverage.sh FUZZ_BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
coverage="$build-coverage"

cmake -S "$here/.." -B "$coverage" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DLUMIKETT_FUZZ=ON -DLUMIKETT_GUI=OFF \
  "-DCMAKE_CXX_FLAGS=-fprofile-instr-generate -fcoverage-mapping" >/dev/null
cmake --build "$coverage" -j "$(nproc)" --target fuzz_reader fuzz_decoder fuzz_round_trip fuzz_giflib_differential >/dev/null

profiles=""
objects=""
for target in fuzz_reader fuzz_decoder fuzz_round_trip fuzz_giflib_differential; do
  # -runs=0 runs every corpus input once and stops.
  LLVM_PROFILE_FILE="$coverage/$target.profraw" \
    "$coverage/fuzz/$target" -runs=0 "$build/fuzz-corpus/$target" >/dev/null 2>&1
  profiles="$profiles $coverage/$target.profraw"
  objects="${objects:+$objects -object }$coverage/fuzz/$target"
done
llvm-profdata merge -sparse $profiles -o "$coverage/all.profdata"
# shellcheck disable=SC2086
llvm-cov report $objects -instr-profile="$coverage/all.profdata" "$here/../codec" "$here/../platform"
