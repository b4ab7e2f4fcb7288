#!/usr/bin/env bash
# Installs what Lumadex needs, builds it, lays out the program folder for a new
# installation (never overwriting existing data) and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
./build/tools/lumadex-setup build/bin
exec ./build/bin/lumadex "$@"
