#!/usr/bin/env bash
# Installs every dependency on a fresh Debian 12 machine and builds.
#   ./setup.sh            install (when root or with sudo) and build into build/
#   ZV_SKIP_APT=1 ./setup.sh   build only
set -euo pipefail
cd "$(dirname "$0")"

if [[ "${ZV_SKIP_APT:-0}" != 1 ]]; then
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  packages=$(cat deps/apt-*.txt | sed 's/#.*//' | tr -s ' \n' ' ')
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $packages >/dev/null
  # Node.js and npm for the front-end packages, from Debian when the machine
  # has none of its own.
  if ! command -v npm >/dev/null; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm >/dev/null
  fi
fi

# Front-end packages for the built-in web files (pinned by package-lock.json).
if [[ -f package-lock.json ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
# playwright-core for the browser test (it downloads no browser).
if [[ -f tests/browser/package-lock.json ]]; then
  (cd tests/browser && npm ci --no-audit --no-fund --loglevel=error)
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZV_CMAKE_ARGS:-}
cmake --build build -j"$(nproc)"
