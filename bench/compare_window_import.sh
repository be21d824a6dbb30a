#!/usr/bin/env bash
# Importing 500 small icon files through the window's import (the real main window on
# the offscreen platform: decoding, items, progress windows, the list rebuild) side by
# side with `mogrify -format png` converting the same files. Prints the median wall
# time of each and the ratio (mogrify time / Velmora time; above 1 means Velmora is
# faster).
#
#   bench/compare_window_import.sh [RUNS]      (default 5 runs per command)
set -euo pipefail

# shellcheck source=bench/release.sh
source "$(dirname "$0")/release.sh"
runs="${1:-5}"
tool="$root/build/release/bench/window_import_tool"
inputs="$root/build/bench-inputs/window-import"

build_release window_import_tool

if [ ! -f "$inputs/i499.ico" ]; then
  mkdir -p "$inputs"
  for i in $(seq 0 499); do
    convert -seed "$i" -size 32x32 plasma: -depth 8 "$inputs/i$i.ico"
  done
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# shellcheck source=bench/median.sh
source "$root/bench/median.sh"
before_each_run() { rm -rf "${out:?}"/* && cp "$inputs"/*.ico "$out/"; }

echo "median of $runs runs each; ratio = mogrify time / velmora time"
ours=$(QT_QPA_PLATFORM=offscreen median "$tool" "$inputs"/*.ico)
theirs=$(median sh -c "cd '$out' && mogrify -format png ./*.ico")
printf '%-40s velmora %8.3f s   mogrify %8.3f s   ratio %5.2f\n' "500 icon files imported" "$ours" "$theirs" \
  "$(awk -v a="$theirs" -v b="$ours" 'BEGIN {print a / b}')"
