#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the stand-in host's demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
mkdir -p out
./build/korda-host demo --out out "$@"
