#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Korvane needs.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build ccache pkg-config \
    qt6-base-dev qt6-charts-dev libgl-dev \
    firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-server firebird3.0-utils \
    libgtest-dev libgmock-dev googletest libbenchmark-dev \
    libcurl4-openssl-dev libgmime-3.0-dev dovecot-core dovecot-pop3d \
    poppler-utils xvfb xauth openssl libreoffice-writer-nogui
