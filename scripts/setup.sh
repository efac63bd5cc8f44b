#!/usr/bin/env bash
# Installs every Debian package Talvex needs to build, test and run.
# Idempotent: when everything is present it only checks and returns.
#
#     bash scripts/setup.sh [--desktop]
#
# --desktop adds what a walk through the program by hand under the virtual display needs: xdotool to type
# and click into its windows, and imagemagick's import to take pictures of the screen.
set -euo pipefail

PACKAGES=(
  # build tools
  build-essential cmake ninja-build ccache pkg-config
  # Qt 6: widgets, SQL with the SQLite and ODBC drivers
  qt6-base-dev libqt6sql6-sqlite libqt6sql6-odbc
  # SVG icons and pictures (printing is part of qt6-base-dev)
  qt6-svg-dev
  # embedded repository engine and server access through ODBC (SQLite ODBC driver for tests)
  libsqlite3-dev sqlite3 unixodbc unixodbc-dev libsqliteodbc
  # Firebird repositories: Qt's Firebird driver, and the server the tests start privately
  # (scripts/firebird-test-server.sh; the system service the package brings is not used)
  libqt6sql6-ibase firebird3.0-server
  # archives, settings workbook, pictures
  libzip-dev libfreexl-dev zlib1g-dev libjpeg-dev
  # password hashing of the security layer (Argon2id)
  libsodium-dev
  # authoring the settings workbook (.xls) at build time
  python3-xlwt
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # running the GUI headless in tests and screenshots
  xvfb xauth
  # a window manager under the virtual display, so windows get frames and placement as on a desktop
  openbox
)
if [ "${1:-}" = "--desktop" ]; then
  PACKAGES+=(xdotool imagemagick)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Packages must not start system services here (the Firebird server above among them): a policy that
  # refuses every start stands in while they install, unless the machine already has one.
  policy=/usr/sbin/policy-rc.d
  if [ ! -e "$policy" ]; then
    trap '$SUDO rm -f "$policy"' EXIT
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$policy" >/dev/null
    $SUDO chmod 755 "$policy"
  fi
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: all packages present"
