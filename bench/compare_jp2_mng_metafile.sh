#!/usr/bin/env bash
# Side-by-side decode times of velmora-cli and ImageMagick on the same JPEG 2000, MNG,
# JNG, WMF and EMF inputs (made here), with the ratio. Run on the release build:
#   cmake --preset release && cmake --build --preset release --target velmora-cli
#   bench/compare_jp2_mng_metafile.sh [build/release/bin/velmora-cli]
set -euo pipefail
cli=${1:-build/release/bin/velmora-cli}
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 2048x2048 plasma:fractal -seed 7 "$work/big.png"
convert "$work/big.png" "$work/big.jp2"
convert "$work/big.png" J2K:"$work/big.j2k"
convert "$work/big.png" "$work/big.jng"
frames=()
for i in 0 1 2 3 4 5 6 7; do
  convert -size 512x512 plasma: -seed "$i" "$work/f$i.png"
  frames+=("$work/f$i.png")
done
convert "${frames[@]}" "$work/anim.mng"
"$cli" convert "$work/big.jp2" "$work/big.wmf"
"$cli" convert "$work/big.jp2" "$work/big.emf"

# Seconds for `runs` runs of a command.
timed() {
  local start end
  start=$(date +%s.%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

printf '%-10s %12s %12s %8s\n' file velmora-s magick-s ratio
for f in big.jp2 big.j2k big.jng anim.mng big.wmf big.emf; do
  ours=$(timed "$cli" info "$work/$f")
  if identify "$work/$f" >/dev/null 2>&1; then
    theirs=$(timed convert "$work/$f" null:)
    ratio=$(echo "scale=2; $ours / $theirs" | bc)
  else
    theirs="n/a" ratio="n/a"  # no ImageMagick reader for this format here
  fi
  printf '%-10s %12s %12s %8s\n' "$f" "$ours" "$theirs" "$ratio"
done
