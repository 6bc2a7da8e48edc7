#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run. Idempotent: when all
# packages are present it only checks them (well under a second).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  libpq-dev postgresql
  libsqlite3-dev sqlite3 libxml2-dev libxml2-utils
  gnupg
  xvfb xauth imagemagick fonts-dejavu-core
  libbenchmark-dev
  dpkg-dev lintian
  libxlsxwriter-dev unzip
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi
