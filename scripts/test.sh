#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Arguments go to the first configure of the
# build folder (e.g. -DKORDA_WERROR=ON), as with scripts/build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh "$@"
cd "${BUILD_DIR:-build}"
ctest --output-on-failure --parallel "${JOBS:-$(nproc)}" --timeout 600
