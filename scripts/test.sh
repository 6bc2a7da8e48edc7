#!/usr/bin/env bash
# Installs, builds and runs every test: on the embedded database, and on a throwaway PostgreSQL
# cluster of its own (started here, stopped at the end, also when a test fails).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
# Under /tmp: the server runs as the "postgres" user, who may not reach into the checkout.
cluster="$(mktemp -d /tmp/vardel-pg.XXXXXX)"
scripts="$(pwd)/scripts"
stop_cluster() { bash "$scripts/pg-cluster.sh" stop "$cluster" >/dev/null 2>&1 || true; }
trap stop_cluster EXIT
if bash "$scripts/pg-cluster.sh" start "$cluster"; then
  # shellcheck disable=SC1091
  source "$cluster/env"
else
  echo "The test server could not be started: the server runs (_pg) are skipped." >&2
fi
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)"
