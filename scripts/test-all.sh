#!/usr/bin/env bash
# Builds and runs every test: the formatting check, brief fuzzing of the decoders, the dev
# build with the views' lint (src/window/qml/.qmllint.ini), then the sanitizer build. VOXLIN_STAGE_TIMES=FILE appends one line per stage to FILE:
# its name, then its wall and CPU seconds (scripts/time-tests.sh reads them).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/stage.sh

# Most tests wait on other processes (X, D-Bus, the sound server, the service) more than they
# compute: twice as many as there are cores keep the machine busy.
jobs="$(($(nproc) * 2))"
formatting() { git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror; }

stage formatting formatting
stage fuzzing scripts/fuzz.sh "${VOXLIN_FUZZ_SECONDS:-10}"
for preset in dev asan; do
  stage "$preset-configure" cmake --preset "$preset" >/dev/null
  stage "$preset-build" cmake --build --preset "$preset"
  if [ "$preset" = dev ]; then
    stage qmllint cmake --build --preset dev --target all_qmllint
  fi
  stage "$preset-tests" ctest --preset "$preset" -j "$jobs"
done
