#!/usr/bin/env bash
# Runs a test with a PostgreSQL server of its own: a fresh cluster in a temporary folder,
# listening on a free loopback port with a password made up here, named to the test by
# VOXLIN_TEST_POSTGRES (and a command that restarts it by VOXLIN_TEST_POSTGRES_RESTART). The
# server is stopped by its pid afterwards, whatever the test did.
# PostgreSQL refuses to run as root: there it runs as the user voxlin-postgres.
#
#   with-postgres.sh TEST [ARGUMENTS...]
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "with-postgres: PostgreSQL is not installed" >&2; exit 1; }

dir=$(mktemp -d /tmp/vxpg.XXXXXX)
as_owner=()
if [ "$(id -u)" = 0 ]; then
  user=voxlin-postgres
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  chown "$user" "$dir"
  # setpriv runs the program itself, so that $! is the server's own pid.
  as_owner=(setpriv --reuid="$user" --regid="$(id -g "$user")" --clear-groups --)
fi
pid=""
finish() {
  # After a restart the server has a new pid, which it keeps in its pid file.
  if [ -s "$dir/data/postmaster.pid" ]; then
    pid=$(head -n 1 "$dir/data/postmaster.pid")
  fi
  if [ -n "$pid" ]; then
    kill -INT "$pid" 2>/dev/null || true # a fast shutdown
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap finish EXIT

password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
(umask 077 && printf '%s\n' "$password" >"$dir/password")
[ "${#as_owner[@]}" -eq 0 ] || chown "$user" "$dir/password"
"${as_owner[@]}" "$bin/initdb" --pgdata="$dir/data" --username=voxlin --auth=scram-sha-256 \
  --pwfile="$dir/password" --encoding=UTF8 --no-instructions >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }

listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
for attempt in $(seq 20); do
  port=$((20000 + RANDOM % 30000))
  listening "$port" && continue
  "${as_owner[@]}" "$bin/postgres" -D "$dir/data" -c listen_addresses=127.0.0.1 -p "$port" \
    -c unix_socket_directories="$dir" -c fsync=off >"$dir/server.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    listening "$port" && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  listening "$port" && break
  wait "$pid" 2>/dev/null || true
  pid=""
done
[ -n "$pid" ] || { cat "$dir/server.log" >&2; echo "with-postgres: no server" >&2; exit 1; }

export VOXLIN_TEST_POSTGRES="postgresql://voxlin:$password@127.0.0.1:$port/postgres"
# What a test runs to restart the server (a fast shutdown, then up again on the same port).
{
  echo '#!/bin/sh'
  printf 'exec'
  printf ' %q' "${as_owner[@]}" "$bin/pg_ctl" restart -D "$dir/data" -m fast -w -s \
    -l "$dir/restarted.log"
  echo
} >"$dir/restart"
chmod 755 "$dir/restart"
export VOXLIN_TEST_POSTGRES_RESTART="$dir/restart"
status=0
"$@" || status=$?
exit "$status"
