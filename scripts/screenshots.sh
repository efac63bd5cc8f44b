#!/usr/bin/env bash
# Renders every window of the program with realistic content into docs/*.png, under a virtual X server
# with the Fusion style, so the look can be checked by eye. Not part of the tests.
#
#     bash scripts/screenshots.sh [output folder]     (default: docs)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
OUT="$(realpath -m "${1:-docs}")"
BUILD_DIR="${TALVEX_SCREENSHOT_BUILD_DIR:-build}"

# An existing build folder is used as it is configured (e.g. TALVEX_SCREENSHOT_BUILD_DIR=build-test).
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_TESTS=OFF >/dev/null
fi
cmake --build "$BUILD_DIR" --target talvex_screenshots talvex_schema_data talvex_demoshots talvex_default_repository talvex_psoft_demo_repository \
  talvex_settings_workbook -j "$(nproc)"

# A home of its own: no settings of the user are read or written, and the folder dialog shows a tidy home.
SANDBOX="$(mktemp -d)"
trap 'rm -rf "$SANDBOX"' EXIT
mkdir -p "$SANDBOX/home/exports" "$SANDBOX/home/models" "$SANDBOX/home/repositories/sales" \
  "$SANDBOX/home/repositories/finance" "$SANDBOX/config" "$SANDBOX/runtime"
chmod 700 "$SANDBOX/runtime"
touch "$SANDBOX/home/exports/sales-model.xml" "$SANDBOX/home/models/orders.erd"

mkdir -p "$OUT"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" HOME="$SANDBOX/home" XDG_CONFIG_HOME="$SANDBOX/config" XDG_RUNTIME_DIR="$SANDBOX/runtime" LANG=en_GB.UTF-8 \
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$BUILD_DIR/tools/talvex_screenshots" "$OUT" "$BUILD_DIR/bin/Meta/talvex.mta"
# The main windows on the Demo repository beside the program (filled from the sample source if still empty).
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" HOME="$SANDBOX/home" XDG_CONFIG_HOME="$SANDBOX/config" XDG_RUNTIME_DIR="$SANDBOX/runtime" LANG=en_GB.UTF-8 \
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" \
  "$BUILD_DIR/bin/talvex_demoshots" "$OUT" "$BUILD_DIR/bin/Talvex.ini"
