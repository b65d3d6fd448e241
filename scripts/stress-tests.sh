#!/usr/bin/env bash
# Runs every test of a preset several times with `ctest -j2` while one busy loop per core keeps
# the machine loaded: a test that waits for a time instead of the event it needs fails here.
# Run it before a large submission (CI does not).
# Usage: scripts/stress-tests.sh [preset, default dev] [runs, default 3]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
runs="${2:-3}"

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

hogs=()
stop_hogs() {
  for pid in "${hogs[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  wait "${hogs[@]}" 2>/dev/null || true
}
trap stop_hogs EXIT
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  hogs+=("$!")
done

failed=0
for run in $(seq "$runs"); do
  echo "== run $run of $runs, under load"
  if ! ctest --preset "$preset" -j2; then
    failed=$((failed + 1))
  fi
done
echo "== $failed of $runs runs failed"
[ "$failed" -eq 0 ]
