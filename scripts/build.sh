#!/usr/bin/env bash
# Configures (once) and builds the project into $BUILD_DIR (default build/) with $JOBS jobs (default:
# all cores). Arguments go to that first configure only (e.g. -DKORDA_WERROR=ON): a changed option
# needs a fresh build folder. $TARGETS, when set, names the only targets built (and what they link).
# Compiles go through ccache when it is installed, so a second build folder or clone on the machine
# reuses the first one's objects.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  # Line tables (-g1) are all a backtrace or a test's failure needs, and they compile about a third
  # faster than full debug information. For a debugger's locals, pass (after the build folder's name)
  # -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG".
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
    "${launcher[@]}" "$@"
fi
# shellcheck disable=SC2086 # the targets are words
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" ${TARGETS:+--target $TARGETS}
