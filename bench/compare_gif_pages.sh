#!/usr/bin/env bash
# Times `velmora-cli info` (which loads every page, one load each) on a 200-frame
# 300x300 GIF animation and on multi-page TIFF and ICO files, next to ImageMagick reading
# and coalescing every page. Usage: bench/compare_gif_pages.sh [path/to/velmora-cli] [runs]
set -euo pipefail
cli=${1:-build/release/bin/velmora-cli}
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames=()
for i in $(seq 1 199); do frames+=("(" -size 300x300 plasma:red-blue -seed "$i" ")"); done
convert -size 300x300 xc:white "${frames[@]}" -loop 0 "$work/anim.gif"
convert "$work/anim.gif[0-49]" -compress lzw "$work/multi.tif"
convert "$work/anim.gif[0]" \( -clone 0 -resize 256x256 \) \( -clone 0 -resize 48x48 \) \
  \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 16x16 \) -delete 0 "$work/multi.ico"
# A file changed moments before it is read is read again on every load; let them settle.
sleep 4

# Seconds for `runs` runs of a command line.
timeit() {
  local start end
  start=$(date +%s.%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" -v n="$runs" 'BEGIN { print (b - a) / n }'
}

printf '%-12s %7s %10s %12s\n' file pages velmora imagemagick
for f in anim.gif multi.tif multi.ico; do
  pages=$("$cli" info "$work/$f" | wc -l)
  ours=$(timeit "$cli" info "$work/$f")
  theirs=$(timeit convert "$work/$f" -coalesce info:)
  printf '%-12s %7d %9.3fs %11.3fs\n' "$f" "$pages" "$ours" "$theirs"
done
