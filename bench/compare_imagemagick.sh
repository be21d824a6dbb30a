#!/usr/bin/env bash
# Runs velmora-cli and ImageMagick's convert side by side on the same inputs and prints
# the median wall time of each and their ratio (ImageMagick time / Velmora time; above 1
# means Velmora is faster).
#
#   bench/compare_imagemagick.sh [RUNS]      (default 5 runs per command)
#
# Builds the release velmora-cli under the shared build lock when needed. Inputs are made
# once with ImageMagick and kept in build/bench-inputs.
set -euo pipefail

# shellcheck source=bench/release.sh
source "$(dirname "$0")/release.sh"
runs="${1:-5}"
inputs="$root/build/bench-inputs"

build_release velmora-cli

# shellcheck source=bench/inputs.sh
source "$root/bench/inputs.sh"
plasma_inputs "$inputs"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# shellcheck source=bench/median.sh
source "$root/bench/median.sh"

compare() {
  local label="$1" input="$2" ext="$3"
  local ours theirs
  ours=$(median "$cli" convert "$input" "$out/velmora.$ext")
  theirs=$(median convert "$input" "$out/magick.$ext")
  printf '%-32s velmora %8.3f s   convert %8.3f s   ratio %5.2f\n' "$label" "$ours" "$theirs" \
    "$(awk -v a="$theirs" -v b="$ours" 'BEGIN {print a / b}')"
}

echo "median of $runs runs each; ratio = convert time / velmora time"
compare "4096x4096 RGBA png -> png" "$inputs/big.png" png
compare "256x256 RGBA png -> ico" "$inputs/small.png" ico
printf 'output sizes: velmora png %s bytes, convert png %s bytes\n' \
  "$(stat -c %s "$out/velmora.png")" "$(stat -c %s "$out/magick.png")"
