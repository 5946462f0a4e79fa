#!/usr/bin/env bash
# Installs what the CSV peer bench runs: pandas and the sqlite3 shell from
# Debian, DuckDB from npm (into the folder given, default build-peers of the
# tree, which git ignores).
#   bench/csv/peers/install.sh [FOLDER]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib.sh"
cds_install_packages python3-pandas sqlite3 nodejs util-linux time
# npm comes with nodejs where it is a distribution of its own; Debian has it apart.
command -v npm >/dev/null || cds_install_packages npm
DUCKDB_NODE_API=2.0.0-r.1  # the version measured in bench/README.md
FOLDER=${1:-$CDS_ROOT/build-peers}
mkdir -p "$FOLDER"
if [ ! -d "$FOLDER/node_modules/@duckdb/node-api" ]; then
  (cd "$FOLDER" && npm install --no-audit --no-fund --silent "@duckdb/node-api@$DUCKDB_NODE_API")
fi
echo "$FOLDER"
