#!/usr/bin/env bash
# Times velmora-cli and ImageMagick side by side, converting the same large pictures
# between the simple raster formats (TGA, PCX, PNM, WBMP, Sun raster, PGX), and prints
# the ratio. Usage: bench/compare_simple_codecs.sh [path/to/velmora-cli] [runs]
set -euo pipefail
cli=${1:-build/release/bin/velmora-cli}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert -size 2048x1536 plasma:fractal -seed 7 "$work/src.ppm"
for f in tga pcx ras pgx wbmp; do convert "$work/src.ppm" "$work/src.$f"; done
convert "$work/src.ppm" -compress RLE "$work/rle.tga"

# Seconds for `runs` runs of a command line.
timeit() {
  local start end
  start=$(date +%s.%N)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

printf '%-22s %10s %10s %7s\n' conversion velmora imagemagick ratio
for pair in src.ppm:out.tga src.tga:out.pcx rle.tga:out.ppm src.pcx:out.pnm src.ras:out.tga \
            src.pgx:out.pgm src.wbmp:out.pcx src.ppm:out.wbmp; do
  in=${pair%%:*}
  out=${pair##*:}
  ours=$(timeit "$cli" convert "$work/$in" "$work/v_$out")
  theirs=$(timeit convert "$work/$in" "$work/m_$out")
  printf '%-22s %9.3fs %9.3fs %7.2f\n' "$in -> $out" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
done
