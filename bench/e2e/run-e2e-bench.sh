#!/usr/bin/env bash
# Whole-process figures of the real application, in a private desktop session
# (tests/desktop/session.sh) that is stopped afterwards. bench_e2e: start-up to hotkeys ready,
# idle resident memory, and key release to text in mousepad with the reference service
# answering from a script at once. bench_idle: wake-ups, CPU time and memory of the idle
# application (signed in, main window closed), per thread.
#
#   bench/e2e/run-e2e-bench.sh [BUILD_DIR [BENCH [ARGS...]]]
#                              (defaults build/release and bench_e2e)
#
# Build first (the benchmark runs the built application and service):
#   cmake --preset release && cmake --build --preset release --target BENCH voxlin voxlin-server
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
bench="$build/bench/${2:-bench_e2e}"
shift $(($# < 2 ? $# : 2))
if [ ! -x "$bench" ]; then
    echo "run-e2e-bench: $bench is missing; build its target of $build first" >&2
    exit 1
fi
QT_QPA_PLATFORM=xcb exec tests/desktop/session.sh run "$bench" "$@"
