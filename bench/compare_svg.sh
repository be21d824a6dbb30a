#!/usr/bin/env bash
# Vector drawings at icon sizes: velmora-cli draws each SVG afresh at the size asked for
# (`convert IN OUT.png --resize NxN`); rsvg-convert (Debian librsvg2-bin) draws the same
# file at the same size. Prints the pixels that differ, the largest difference of a
# channel and the mean difference (0..255, ImageMagick's MAE), and both times. Files made
# here: a view box only, width/height in px and in mm, gradients with alpha, and an SVGZ.
#   bench/compare_svg.sh [build/release/bin/velmora-cli]
set -euo pipefail
cli=${1:-build/release/bin/velmora-cli}
runs=${RUNS:-5}
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing (apt install librsvg2-bin)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ns='xmlns="http://www.w3.org/2000/svg"'
cat >"$work/viewbox.svg" <<EOF
<svg $ns viewBox="0 0 100 100"><circle cx="50" cy="50" r="40" fill="#2a6fdb" stroke="#113" stroke-width="6"/>
<path d="M30 52 L45 67 L72 35" fill="none" stroke="#fff" stroke-width="9" stroke-linecap="round"/></svg>
EOF
cat >"$work/pixels.svg" <<EOF
<svg $ns width="48" height="48"><rect x="4" y="4" width="40" height="40" rx="8" fill="#e33"/>
<text x="24" y="33" font-size="24" text-anchor="middle" fill="#fff" font-family="DejaVu Sans">V</text></svg>
EOF
cat >"$work/mm.svg" <<EOF
<svg $ns width="20mm" height="20mm" viewBox="0 0 20 20"><polygon points="10,1 19,19 1,19" fill="#4a4"/></svg>
EOF
cat >"$work/gradient.svg" <<EOF
<svg $ns width="256" height="256"><defs>
<radialGradient id="g" cx="0.4" cy="0.35" r="0.7"><stop offset="0" stop-color="#ffd" stop-opacity="1"/>
<stop offset="1" stop-color="#c60" stop-opacity="0.2"/></radialGradient>
<linearGradient id="l" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fff" stop-opacity="0.7"/>
<stop offset="1" stop-color="#fff" stop-opacity="0"/></linearGradient></defs>
<circle cx="128" cy="128" r="120" fill="url(#g)"/><ellipse cx="128" cy="70" rx="80" ry="45" fill="url(#l)"/></svg>
EOF
cp "$work/gradient.svg" "$work/packed.svg"
gzip -9 -c "$work/packed.svg" >"$work/packed.svgz"

timed() {
  local start end
  start=$(date +%s.%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}

printf '%-14s %5s %9s %9s %9s %10s %10s\n' file size differ max-diff mean velmora-s rsvg-s
for f in viewbox.svg pixels.svg mm.svg gradient.svg packed.svgz; do
  for n in 16 24 32 48 256; do
    ours=$work/ours.png theirs=$work/theirs.png
    "$cli" convert "$work/$f" "$ours" --resize "${n}x$n"
    if [ "${f##*.}" = svgz ]; then gunzip -c "$work/$f" >"$work/plain.svg"; src=$work/plain.svg; else src=$work/$f; fi
    rsvg-convert -w "$n" -h "$n" "$src" -o "$theirs"
    differ=$(compare -metric AE "$ours" "$theirs" null: 2>&1 || true)
    mae=$(compare -metric MAE "$ours" "$theirs" null: 2>&1 | sed 's/.*(\(.*\))/\1/' || true)
    mean=$(echo "scale=3; $mae * 255 / 1" | bc 2>/dev/null || echo "$mae")
    peak=$(compare -metric PAE "$ours" "$theirs" null: 2>&1 | sed 's/ .*//' || true)
    peak=$(echo "scale=0; $peak / 257" | bc 2>/dev/null || echo "$peak")
    t1=$(timed "$cli" convert "$work/$f" "$ours" --resize "${n}x$n")
    t2=$(timed rsvg-convert -w "$n" -h "$n" "$src" -o "$theirs")
    printf '%-14s %5s %9s %9s %9s %10s %10s\n' "$f" "$n" "$differ" "$peak" "$mean" "$t1" "$t2"
  done
done
