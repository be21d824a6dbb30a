#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and starts Velmora with
# the files given (if any). Without a display it says so and how to work without one.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The compiler cache keys on paths relative to this checkout, so clones share it.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset release >/dev/null
cmake --build --preset release --target velmora velmora-cli
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "velmora: no display to open the window on; for batch work use build/release/bin/velmora-cli --help" >&2
  exit 1
fi
exec build/release/bin/velmora "$@"
