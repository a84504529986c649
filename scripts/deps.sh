#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need; does nothing when all are present.
# "deps.sh fuzz" adds clang 16 (the first to take C++20 whole: lambdas capture structured
# bindings) and its sanitizers and libFuzzer, for scripts/build-asan.sh.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  libsqlite3-dev libxml2-dev libxmlsec1-dev libssl-dev libcurl4-openssl-dev libcpp-httplib-dev
  nlohmann-json3-dev libzint-dev libcairo2-dev libpango1.0-dev libqpdf-dev
  libzip-dev libxlsxwriter-dev libpcre2-dev zlib1g-dev libjpeg62-turbo-dev
  fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils xmlsec1 zbar-tools libxml2-utils valgrind qpdf
  libreoffice-writer-nogui
)
if [ "${1:-}" = fuzz ]; then PACKAGES+=(clang-16 libclang-rt-16-dev); fi
# Node and npm run the outside validators of tests/tools (a node installed otherwise is kept).
command -v npm >/dev/null 2>&1 || PACKAGES+=(nodejs npm)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Instalando: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The ERP runs under a Brazilian locale: the tests run once more under it.
if ! locale -a 2>/dev/null | grep -qix 'pt_BR.utf8'; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed"; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends locales
  fi
  $SUDO sed -i 's/^# *\(pt_BR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
# The outside validators the tests run, at the versions of tests/tools/package-lock.json.
tools="$(dirname "$0")/../tests/tools"
if [ ! -f "$tools/node_modules/.package-lock.json" ] || [ "$tools/package-lock.json" -nt "$tools/node_modules/.package-lock.json" ]; then
  (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error)
fi
