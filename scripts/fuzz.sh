#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang, AddressSanitizer and UBSan into build-fuzz/, writes
# each harness's seed corpus with the system's own writers, and fuzzes each harness for the given
# seconds (default 60). Not part of CI.
#
#   bash scripts/fuzz.sh [seconds] [harness...]     e.g.  bash scripts/fuzz.sh 300 xmllog fuzz_metafile
#
# TALVEX_FUZZ_PARALLEL=n runs n harnesses at a time (default 1); TALVEX_FUZZ_BUILD_DIR sets the build
# folder. Findings (crash-*, leak-*, timeout-*) and each harness's log land in build-fuzz/fuzz-out/<name>/;
# the growing corpus stays in build-fuzz/fuzz-corpus/<name>/ for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_HARNESS="${1:-60}"
shift || true
BUILD_DIR="${TALVEX_FUZZ_BUILD_DIR:-build-fuzz}"
PARALLEL="${TALVEX_FUZZ_PARALLEL:-1}"

bash scripts/setup.sh
if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "fuzz: installing clang and the libFuzzer runtime"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-dev >/dev/null 2>&1 \
    || $SUDO apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev >/dev/null
fi

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALVEX_FUZZ=ON -DTALVEX_TESTS=OFF -DTALVEX_WERROR=OFF >/dev/null

if [ $# -gt 0 ]; then
  # A harness is named with or without its program's prefix: "keptrows" or "fuzz_keptrows". Only the
  # harnesses named are built.
  NAMES=()
  TARGETS=()
  for n in "$@"; do
    NAMES+=("${n#fuzz_}")
    TARGETS+=("fuzz_${n#fuzz_}")
  done
  cmake --build "$BUILD_DIR" --target "${TARGETS[@]}" -j "$(nproc)" -- -l "$(nproc)"
else
  cmake --build "$BUILD_DIR" --target talvex_fuzzers -j "$(nproc)" -- -l "$(nproc)"
  NAMES=()
  # Only the harness programs: the build folder also holds their CMake and moc folders named fuzz_*.
  for h in "$BUILD_DIR"/fuzz/fuzz_*; do
    if [ -f "$h" ] && [ -x "$h" ]; then NAMES+=("$(basename "$h" | sed 's/^fuzz_//')"); fi
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/fuzz/lsan.supp}"
export QT_QPA_PLATFORM=offscreen

run_one() {
  local name="$1" exe="$BUILD_DIR/fuzz/fuzz_$1"
  local seeds="$BUILD_DIR/fuzz-seeds/$name" corpus="$BUILD_DIR/fuzz-corpus/$name" out="$BUILD_DIR/fuzz-out/$name"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$corpus" "$out"
  TALVEX_FUZZ_SEEDS="$seeds" "$exe"
  local rc=0
  (cd "$out" && "$OLDPWD/$exe" -max_total_time="$SECONDS_PER_HARNESS" -rss_limit_mb=4096 -timeout=20 \
     -print_final_stats=1 "$OLDPWD/$corpus" "$OLDPWD/$seeds" >"fuzz.log" 2>&1) || rc=$?
  local execs cov
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/fuzz.log" | grep -o '[0-9]*$' || echo "?")
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$out/fuzz.log" | tail -1 || echo "cov: ?")
  if [ "$rc" -eq 0 ]; then
    echo "fuzz_$name: clean, $execs executions, $cov"
  else
    echo "fuzz_$name: FAILED (exit $rc), $execs executions, $cov; see $out/fuzz.log"
  fi
  return "$rc"
}

status=0
pids=()
for name in "${NAMES[@]}"; do
  run_one "$name" &
  pids+=($!)
  if [ "${#pids[@]}" -ge "$PARALLEL" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit "$status"
