#!/usr/bin/env bash
# Whole-process figures of the real application: start-up to hotkeys ready, idle resident
# memory, and key release to text in mousepad with the reference service answering from a
# script at once. Everything runs in a private desktop session (tests/desktop/session.sh) that
# is stopped afterwards.
#
#   bench/e2e/run-e2e-bench.sh [BUILD_DIR]     (default build/release)
#
# Build first (the benchmark runs the built application and service):
#   cmake --preset release && cmake --build --preset release --target bench_e2e voxlin voxlin-server
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
bench="$build/bench/bench_e2e"
if [ ! -x "$bench" ]; then
    echo "run-e2e-bench: $bench is missing; build the bench_e2e target of $build first" >&2
    exit 1
fi
QT_QPA_PLATFORM=xcb exec tests/desktop/session.sh run "$bench"
