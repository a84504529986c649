#!/usr/bin/env bash
# The long runs the suite keeps short: the native manager's NF-e send of 1,000 invoices (50 a send)
# through the tax authority's peer failing 35 % of its requests, then one "Resolve" of what was left
# in processing (the suite sends 200). Builds what it runs in the build folder (BUILD_DIR, default
# build). SOAK_NOTAS changes the count (a multiple of 50).
set -euo pipefail
cd "$(dirname "$0")/.."
pasta=${BUILD_DIR:-build}
cmake --build "$pasta" -j "${JOBS:-4}" --target edoc_native_envio_falhas_tests
KORDA_ENVIO_FALHAS_NOTAS=${SOAK_NOTAS:-1000} "$pasta/tests/edoc/native/edoc_native_envio_falhas_tests"
