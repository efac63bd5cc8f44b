#!/usr/bin/env bash
# Installs what is needed, builds the program optimised, and runs it (arguments pass through).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEX_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
if [ "$#" -eq 0 ]; then set -- "/?"; fi
exec ./build/bin/talvex "$@"
