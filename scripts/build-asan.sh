#!/usr/bin/env bash
# Configures (once) and builds the checked build into $BUILD_DIR (default build-asan/): clang with
# AddressSanitizer and UBSan, every library instrumented for libFuzzer too, so that the one build
# serves both the sanitizer suite (scripts/sanitize.sh) and the fuzz targets (scripts/fuzz.sh).
# $TARGETS, when set, names the only targets built (and what they link).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh fuzz
export BUILD_DIR=${BUILD_DIR:-build-asan}
if [ -f "$BUILD_DIR/CMakeCache.txt" ] && ! grep -q '^KORDA_FUZZ:BOOL=ON' "$BUILD_DIR/CMakeCache.txt"; then
  echo "$BUILD_DIR/ foi configurada por uma versão anterior (sem os alvos de fuzz): apague-a e rode de novo." >&2
  exit 1
fi
# Line tables are all a sanitizer report needs; full debug information makes this build about
# three times the size of the normal one.
CC=clang-16 CXX=clang++-16 bash scripts/build.sh -DKORDA_SANITIZE=ON -DKORDA_FUZZ=ON -DKORDA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
