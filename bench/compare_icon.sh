#!/usr/bin/env bash
# The batch commands side by side with ImageMagick on the same inputs: the median wall
# time of each and their ratio (ImageMagick time / Velmora time; above 1 means Velmora
# is faster).
#
#   bench/compare_icon.sh [RUNS]      (default 5 runs per command)
#
# 1. A multi-size icon from one 1024x1024 RGBA picture:
#      velmora-cli icon IN --sizes 16,24,32,48,64,128,256 -o OUT.ico
#      convert IN -define icon:auto-resize=256,128,64,48,32,24,16 OUT.ico
# 2. One icon file of 40 small pictures:  velmora-cli icon *.png -o OUT.ico  /  convert *.png OUT.ico
# 3. Every page of a 3-image icon file exported as PNG files into a folder.
set -euo pipefail

# shellcheck source=bench/release.sh
source "$(dirname "$0")/release.sh"
runs="${1:-5}"
inputs="$root/build/bench-inputs/icon"

build_release velmora-cli psd2png

mkdir -p "$inputs"
if [ ! -f "$inputs/picture.png" ]; then
  convert -seed 7 -size 1024x1024 plasma: \( -size 1024x1024 radial-gradient: -negate \) -alpha off \
    -compose copy_opacity -composite -depth 8 "$inputs/picture.png"
fi
if [ ! -f "$inputs/small/s39.png" ]; then
  mkdir -p "$inputs/small"
  for i in $(seq 0 39); do
    convert -seed "$i" -size 48x48 plasma: -depth 8 "$inputs/small/s$i.png"
  done
fi
if [ ! -f "$inputs/three.ico" ]; then
  convert "$inputs/picture.png" -define icon:auto-resize=48,32,16 "$inputs/three.ico"
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# shellcheck source=bench/median.sh
source "$root/bench/median.sh"
before_each_run() { rm -rf "${out:?}"/* && mkdir -p "$out/v" "$out/m"; }

report() {
  printf '%-40s velmora %8.3f s   convert %8.3f s   ratio %5.2f\n' "$1" "$2" "$3" \
    "$(awk -v a="$3" -v b="$2" 'BEGIN {print a / b}')"
}

echo "median of $runs runs each; ratio = convert time / velmora time"
ours=$(median "$cli" icon "$inputs/picture.png" --sizes 16,24,32,48,64,128,256 -o "$out/v/sizes.ico")
theirs=$(median convert "$inputs/picture.png" -define icon:auto-resize=256,128,64,48,32,24,16 "$out/m/sizes.ico")
report "1024px RGBA -> 7-size icon" "$ours" "$theirs"

ours=$(median "$cli" icon "$inputs"/small/*.png -o "$out/v/forty.ico")
theirs=$(median convert "$inputs"/small/*.png "$out/m/forty.ico")
report "40 PNG files -> one icon file" "$ours" "$theirs"

ours=$(median "$cli" export "$inputs/three.ico" --format png --folder "$out/v")
theirs=$(median convert "$inputs/three.ico" "$out/m/three_%d.png")
report "3-image icon -> PNG files" "$ours" "$theirs"
