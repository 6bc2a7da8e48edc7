#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests: a private data folder, listening on the
# loopback address only, run as the "postgres" user (the server refuses root).
#
#   scripts/pg-cluster.sh start DIR    starts it (a fresh one) and writes DIR/env: the variables
#                                      the tests read (VARDEL_PGTEST_URI, PGPASSWORD)
#   scripts/pg-cluster.sh stop DIR     stops it and removes DIR
#
# The tests connect as the user "vardel" with a password over TCP (so a wrong password can be
# tried); that user may create the databases the tests make for themselves.
set -euo pipefail

cmd=${1:-}
dir=${2:-}
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ]; then
  echo "PostgreSQL server programs not found (package postgresql)" >&2
  exit 3
fi
as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$cmd" in
start)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_postgres "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; fi
  # A free port on the loopback address.
  port=55432
  while (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
  password=vardel-test-geslo
  printf '%s\n' "$password" >"$dir/pwfile"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir/pwfile"; fi
  as_postgres "$bin/initdb" -D "$dir/data" -U postgres --auth-local=trust --auth-host=scram-sha-256 \
    --pwfile="$dir/pwfile" -E UTF8 --locale=C.UTF-8 -N >"$dir/initdb.log"
  as_postgres "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-p $port -c listen_addresses=127.0.0.1 -k $dir -c fsync=off -c max_connections=200" \
    start >/dev/null
  as_postgres "$bin/psql" -h "$dir" -p "$port" -U postgres -d postgres -q -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE vardel LOGIN CREATEDB PASSWORD '$password'" \
    -c "CREATE DATABASE vardel OWNER vardel"
  cat >"$dir/env" <<ENV
export VARDEL_PGTEST_URI=postgresql://vardel@127.0.0.1:$port/vardel
export PGPASSWORD=$password
ENV
  echo "PostgreSQL on 127.0.0.1:$port (data in $dir)"
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_postgres "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
