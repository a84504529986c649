#!/usr/bin/env bash
# The main job: installs what is missing, builds, and runs the stand-in host's demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
mkdir -p out
# The demo plays a fixed user script on the demo data, so each run starts from a fresh database and
# an output folder without the files of an earlier run.
rm -rf out/korda.db out/korda.db-wal out/korda.db-shm out/nfe out/nfe-homologacao out/boletos out/relatorios \
  out/ex_impressao_*
"./${BUILD_DIR:-build}/korda-host" demo --out out --script host/roteiros/notas.txt "$@"
# The same list for a user without the right to change invoices: the header opens read-only.
"./${BUILD_DIR:-build}/korda-host" demo --out out --usuario CONSULTA --sem-camadas --script host/roteiros/consulta.txt
