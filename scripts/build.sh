#!/usr/bin/env bash
# Configures (once) and builds the project into $BUILD_DIR (default build/) with $JOBS jobs (default:
# all cores). Arguments go to that first configure only (e.g. -DKORDA_WERROR=ON): a changed option
# needs a fresh build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
fi
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}"
