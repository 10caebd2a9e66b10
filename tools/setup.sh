#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run the program.
# Does nothing (and asks for no root) when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5serialport5-dev libqt5svg5-dev
  qttools5-dev qttools5-dev-tools qttranslations5-l10n
  libhidapi-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  fonts-liberation2 fonts-crosextra-carlito
  xvfb xauth
  iproute2 util-linux
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
