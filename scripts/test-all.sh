#!/usr/bin/env bash
# Builds and runs every test: the formatting check, the dev build, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== formatting"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== fuzzing the decoders briefly"
scripts/fuzz.sh "${VOXLIN_FUZZ_SECONDS:-10}"

for preset in dev asan; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
