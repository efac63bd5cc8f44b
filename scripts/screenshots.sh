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

# An existing build folder is used as it is configured (e.g. TALVEX_SCREENSHOT_BUILD_DIR=build-test); it needs
# the tests, which render the pictures of the windows they check.
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_TESTS=ON >/dev/null
fi
# Every Demo repository starts empty, as on a fresh installation, so that its first opening is rendered too.
# The Demos the build folder had (with any subject areas made in them) are put back when the script ends.
KEPT_DEMOS="$(mktemp -d)"
restore_demos() {
  if compgen -G "$KEPT_DEMOS/*.sqlite" >/dev/null; then
    rm -f "$BUILD_DIR"/bin/Demo/*.sqlite
    mv "$KEPT_DEMOS"/*.sqlite "$BUILD_DIR"/bin/Demo/
  fi
  rm -rf "$KEPT_DEMOS"
}
trap restore_demos EXIT
if compgen -G "$BUILD_DIR/bin/Demo/*.sqlite" >/dev/null; then
  mv "$BUILD_DIR"/bin/Demo/*.sqlite "$KEPT_DEMOS"/
fi
rm -f "$BUILD_DIR"/bin/Demo/*.sqlite.filling
SHOOTING_TESTS=(test_foundation test_metamodel test_uikit test_browser test_extraction test_extraction_jde test_export test_erdiagram test_security)
cmake --build "$BUILD_DIR" --target talvex_screenshots talvex_schema_data talvex_demoshots talvex_default_repository \
  talvex_psoft_demo_repository talvex_jde_demo_repository talvex_ebs_demo_repository talvex_siebel_demo_repository talvex_sapbw_demo_repository talvex_settings_workbook "${SHOOTING_TESTS[@]}" \
  -j "${TALVEX_JOBS:-$(nproc)}"

# A home of its own: no settings of the user are read or written, and the folder dialog shows a tidy home.
SANDBOX="$(mktemp -d)"
trap 'rm -rf "$SANDBOX"; restore_demos' EXIT
mkdir -p "$SANDBOX/home/exports" "$SANDBOX/home/models" "$SANDBOX/home/repositories/sales" \
  "$SANDBOX/home/repositories/finance" "$SANDBOX/config" "$SANDBOX/runtime"
chmod 700 "$SANDBOX/runtime"
touch "$SANDBOX/home/exports/sales-model.xml" "$SANDBOX/home/models/orders.erd"

# Runs a program on a virtual 1280 x 800 screen with a window manager (when one is installed), so windows
# get their frames and are placed as on a desktop, at the size the program opens them.
on_screen() {
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" HOME="$SANDBOX/home" XDG_CONFIG_HOME="$SANDBOX/config" \
    XDG_RUNTIME_DIR="$SANDBOX/runtime" LANG=en_GB.UTF-8 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
      if command -v openbox >/dev/null; then openbox >/dev/null 2>&1 & wm=$!; sleep 0.5; fi
      "$@"; rc=$?
      [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
      exit $rc' on_screen "$@"
}

# The tests drive windows by keyboard and focus as CI does, on the offscreen platform: under a window manager
# the focus may sit elsewhere and a keyboard test aborts. They render each window at the size the test opens it.
off_screen() {
  ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" HOME="$SANDBOX/home" XDG_CONFIG_HOME="$SANDBOX/config" \
    XDG_RUNTIME_DIR="$SANDBOX/runtime" LANG=en_GB.UTF-8 QT_QPA_PLATFORM=offscreen "$@"
}

mkdir -p "$OUT"
on_screen "$BUILD_DIR/tools/talvex_screenshots" "$OUT" "$BUILD_DIR/bin/Meta/talvex.mta"
# The first start, a Demo being filled, and the main windows on the Demo repositories beside the program.
on_screen "$BUILD_DIR/bin/talvex_demoshots" "$OUT" "$BUILD_DIR/bin/Talvex.ini"
# The windows the tests check, each rendered with the test's data as the test opens it.
for t in "${SHOOTING_TESTS[@]}"; do
  TALVEX_SCREENSHOT_DIR="$OUT" off_screen "$BUILD_DIR/bin/$t" --gtest_brief=1 >/dev/null ||
    echo "screenshots: $t reported failures (pictures written so far are kept)" >&2
done
echo "screenshots: $(ls "$OUT"/*.png | wc -l) pictures in $OUT"
