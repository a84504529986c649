#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the stand-in host's demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# Only what the demo runs: the host, which brings the module, the layers' tour and what they link
# (scripts/test.sh builds the rest).
TARGETS=korda-host bash scripts/build.sh
# The demo plays a fixed user script on the demo data, so each run starts from a fresh database and
# an empty output folder: what out/ holds afterwards is what this run wrote.
rm -rf out
mkdir -p out
"./${BUILD_DIR:-build}/korda-host" demo --out out --script host/roteiros/notas.txt "$@"
# The same list for a user without the right to change invoices: the header opens read-only.
"./${BUILD_DIR:-build}/korda-host" demo --out out --usuario CONSULTA --sem-camadas --script host/roteiros/consulta.txt
