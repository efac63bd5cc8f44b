#!/usr/bin/env bash
# Installs what is needed, builds the program optimised, and runs it (arguments pass through). Without
# arguments it opens the embedded "Demo" repository that ships beside the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
if [ "$#" -eq 0 ]; then set -- "/Repository=Demo"; fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run: no display found; the program starts offscreen, reports its main window and ends."
  echo "run: to see and use its windows, start it under a virtual X server:"
  echo "       xvfb-run -a -s \"-screen 0 1280x800x24\" bash scripts/run.sh $*"
fi
exec ./build/bin/talvex "$@"
