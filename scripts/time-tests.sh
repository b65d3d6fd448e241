#!/usr/bin/env bash
# Runs the README test command (install, then every test) and reports the wall and CPU time
# of each stage.
#   scripts/time-tests.sh          as on a new clone of a machine that ran it before: the build
#                                  folders are removed, the compiler cache is kept
#   scripts/time-tests.sh --cold   as on a new machine: the compiler cache starts empty too (a
#                                  folder of its own, so that yours is left alone)
#   scripts/time-tests.sh --keep   keeps the build folders (what an incremental run costs)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stage.sh

mode="${1:-warm}"
case "$mode" in
  warm | --warm | --cold | --keep) ;;
  *) echo "usage: $0 [--cold | --keep]" >&2; exit 2 ;;
esac

cold_cache=""
if [ "$mode" = --cold ]; then
  cold_cache=$(mktemp -d "${TMPDIR:-/tmp}/voxlin-ccache.XXXXXX")
  export CCACHE_DIR="$cold_cache"
  trap 'rm -rf "$cold_cache"' EXIT
fi
if [ "$mode" != --keep ]; then
  rm -rf build/dev build/asan build/fuzz
fi

export VOXLIN_STAGE_TIMES
VOXLIN_STAGE_TIMES=$(mktemp)
status=0
stage install scripts/install-deps.sh || status=$?
if [ "$status" -eq 0 ]; then
  ! command -v ccache >/dev/null || ccache --zero-stats >/dev/null
  scripts/test-all.sh || status=$?
fi

echo
echo "stage              wall (s)   CPU (s)   ($mode)"
awk '{ printf "%-18s %8.1f %9.1f\n", $1, $2, $3; wall += $2; cpu += $3 }
  END { printf "%-18s %8.1f %9.1f\n%-18s %8.1f %9.1f\n", "total", wall, cpu, "total (min)", wall / 60, cpu / 60 }' \
  "$VOXLIN_STAGE_TIMES"
if command -v ccache >/dev/null; then
  ccache --show-stats | grep -Ei '^ *(hits|misses|cache size|cacheable)' || true
fi
rm -f "$VOXLIN_STAGE_TIMES"
exit "$status"
