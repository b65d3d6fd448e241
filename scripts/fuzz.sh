#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each one briefly.
# Exits non-zero when a target crashes; the crashing input is left in build/fuzz/artifacts.
# Usage: scripts/fuzz.sh [seconds per target, default 20]
# The seed is fixed (VOXLIN_FUZZ_SEED, default 1) so that a test run is repeatable.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
build=build/fuzz
targets=(fuzz_reply_records:reply_records fuzz_settings_synced:settings_synced fuzz_events_state:events_state
  fuzz_fapi_reply:fapi_reply fuzz_publishable_key:publishable_key fuzz_desktop_entry:desktop_entry
  fuzz_user_defaults:user_defaults fuzz_wav_decoder:wav_decoder fuzz_resampler:resampler
  fuzz_http_head:http_head fuzz_chunked_body:chunked_body fuzz_form_body:form_body
  fuzz_event_batch:event_batch fuzz_settings_body:settings_body fuzz_jwt:jwt fuzz_jwk_set:jwk_set)

# Builds share the machine: take the common lock when there is one.
locked() {
  if command -v flock >/dev/null; then
    flock /tmp/voxlin-build.lock "$@"
  else
    "$@"
  fi
}

launcher=()
if command -v ccache >/dev/null; then
  # Hashed relative to this folder, so that other clones share the cache.
  export CCACHE_BASEDIR="$PWD"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache "-DCMAKE_CXX_FLAGS=-fdebug-prefix-map=$PWD=.")
fi
locked env CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${launcher[@]}" >/dev/null
locked cmake --build "$build"

mkdir -p "$build/artifacts"
# Qt keeps a few allocations for the life of the process; they are not leaks of ours.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
for entry in "${targets[@]}"; do
  target="${entry%%:*}"
  seeds="fuzz/corpus/${entry##*:}"
  work="$build/corpus/${entry##*:}"
  mkdir -p "$work"
  echo "== $target (${seconds}s)"
  # New inputs go to the work corpus; the seeds in the repository are only read.
  "$build/$target" -seed="${VOXLIN_FUZZ_SEED:-1}" -max_total_time="$seconds" -runs=10000000 -max_len=4096 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$work" "$seeds"
done
echo "== fuzzing found no crash"
