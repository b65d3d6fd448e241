# Sourced by the test scripts: `stage NAME CMD...` runs CMD under a heading and, when
# VOXLIN_STAGE_TIMES names a file, appends "NAME WALL CPU" (seconds) to it.

# Sets stage_cpu to the CPU seconds (user and system) of every child waited for so far.
# `times` must run in this shell, not in a command substitution, to see this shell's children.
children_cpu() {
  local file user sys
  file=$(mktemp)
  times >"$file"
  read -r user sys < <(tail -n 1 "$file")
  rm -f "$file"
  stage_cpu=$(awk -v u="$user" -v s="$sys" 'function sec(t,  m) {
      m = t; sub(/m.*/, "", m); sub(/^[0-9]+m/, "", t); sub(/s$/, "", t); return m * 60 + t }
    BEGIN { printf "%.1f", sec(u) + sec(s) }')
}

stage() {
  local name=$1 started ended cpu status=0
  shift
  echo "== $name"
  started=$(date +%s.%N)
  children_cpu
  cpu=$stage_cpu
  "$@" || status=$?
  ended=$(date +%s.%N)
  children_cpu
  if [ -n "${VOXLIN_STAGE_TIMES:-}" ]; then
    awk -v n="$name" -v s="$started" -v e="$ended" -v c0="$cpu" -v c1="$stage_cpu" \
      'BEGIN { printf "%s %.1f %.1f\n", n, e - s, c1 - c0 }' >>"$VOXLIN_STAGE_TIMES"
  fi
  return "$status"
}
