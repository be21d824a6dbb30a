#!/usr/bin/env bash
# Side by side with ImageMagick on 4000x3000 pictures: listing files (velmora-cli info
# against identify -ping) and shrinking a PPM and a BMP to 256x192 (velmora-cli convert
# --method nearest / bilinear against convert -filter Point / Triangle -resize). Prints
# the median wall time of each side and the ratio ours / ImageMagick (below 1 means ours
# is faster).
#
#   bench/compare_probe_read.sh [path/to/velmora-cli] [runs]
# The velmora-cli defaults to build/release/bin/velmora-cli (build it with the release
# preset first); runs defaults to 5.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build/release/bin/velmora-cli}
runs=${2:-5}
[[ -x $cli ]] || { echo "missing $cli: build velmora-cli with the release preset first" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/median.sh
source "$root/bench/median.sh"

# A photo-like 4000x3000 picture (smooth plasma with noise), in every format listed.
convert -seed 7 -size 1000x750 plasma:fractal -resize 4000x3000! -attenuate 0.3 +noise Gaussian \
    -depth 8 "$work/photo.ppm"
convert "$work/photo.ppm" -depth 16 "$work/deep.ppm"
convert "$work/photo.ppm" -type truecolor bmp3:"$work/photo.bmp"
convert "$work/photo.ppm" "$work/photo.png"
convert "$work/photo.ppm" -compress none "$work/photo.tif"
convert "$work/photo.ppm" -quality 90 "$work/photo.jpg"

row() {  # label, our seconds, ImageMagick's seconds
    printf '%-34s %9.3f s %9.3f s %7.2f\n' "$1" "$2" "$3" "$(awk -v a="$2" -v b="$3" 'BEGIN { print a / b }')"
}

echo "median of $runs runs; ratio = ours / ImageMagick"
printf '%-34s %11s %11s %7s\n' case velmora imagemagick ratio
for f in photo.ppm deep.ppm photo.bmp photo.png photo.tif photo.jpg; do
    row "info $f" "$(median "$cli" info "$work/$f")" "$(median identify -ping "$work/$f")"
done
for f in photo.ppm photo.bmp; do
    ext=${f##*.}
    row "convert $f nearest 256x192" \
        "$(median "$cli" convert "$work/$f" "$work/ours.$ext" --method nearest --resize 256x192)" \
        "$(median convert "$work/$f" -filter Point -resize 256x192 "$work/magick.$ext")"
    row "convert $f bilinear 256x192" \
        "$(median "$cli" convert "$work/$f" "$work/ours.$ext" --method bilinear --resize 256x192)" \
        "$(median convert "$work/$f" -filter Triangle -resize 256x192 "$work/magick.$ext")"
done
