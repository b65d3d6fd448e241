#!/usr/bin/env bash
# Starts the reference service on loopback (unless one already answers there) and then the
# application, configured for it by data/info.json; the service stops when the application
# ends. VOXLIN_BUILD picks the build folder (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${VOXLIN_BUILD:-build/release}"
port=8178

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
if ! listening; then
  "$build/bin/voxlin-server" --port "$port" &
  server_pid=$!
  trap stop_server EXIT
  for _ in $(seq 100); do
    listening && break
    sleep 0.1
  done
fi
"$build/bin/voxlin" "$@"
