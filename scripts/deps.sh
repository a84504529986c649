#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need; does nothing when all are present.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev libxml2-dev libxmlsec1-dev libssl-dev libcurl4-openssl-dev libcpp-httplib-dev
  nlohmann-json3-dev libzint-dev libqrencode-dev libcairo2-dev libpango1.0-dev libqpdf-dev
  libzip-dev libxlsxwriter-dev libpcre2-dev zlib1g-dev libjpeg62-turbo-dev libpng-dev
  fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils xmlsec1 zbar-tools qpdf
)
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
