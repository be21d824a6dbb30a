#!/usr/bin/env bash
# Icon quality and size against the reference tools:
#
#   bench/compare_icon_quality.sh [RUNS]      (default 5 runs per timed command)
#
# 1. Stripes: 1-pixel black and white columns of 256 px made into a 16 px icon. Shrunk in
#    linear light the mean is near 187 (half the light); in sRGB values it is 128.
# 2. Bytes: a 7-size icon (16, 24, 32, 48, 64, 128, 256) with PNG entries at every size,
#    made from a 512 px desktop icon, as an SVG drawing and as a PNG picture, default and
#    --optimize, against the same entries each run through `zopflipng -m` (targets: at
#    most 1.15x and 1.0x). zopflipng may change an entry's colour type (to a palette,
#    say), which an icon's 32-bit PNG entry cannot; it drops pHYs, as our entries do.
# 3. Time: the default mode against ImageMagick making the same icon from the same file
#    (`convert -background none desktop.svg -define icon:auto-resize=...`; target: under
#    half its time) and its linear-light form (-colorspace RGB, resize, -colorspace sRGB).
#    The two commands run in turn, so that a busy machine slows both alike; the ratio is
#    the median of the ratios of the pairs.
#
# Needs the release build, ImageMagick, icoutils and zopflipng (Debian: apt-get install
# zopfli).
set -euo pipefail

# shellcheck source=bench/release.sh
source "$(dirname "$0")/release.sh"
runs="${1:-5}"
inputs="$root/build/bench-inputs/icon-quality"
sizes=16,24,32,48,64,128,256

command -v zopflipng >/dev/null || { echo "zopflipng is missing: apt-get install zopfli" >&2; exit 1; }
build_release velmora-cli

# shellcheck source=bench/inputs.sh
source "$root/bench/inputs.sh"
# shellcheck source=bench/median.sh
source "$root/bench/median.sh"
mkdir -p "$inputs"
if [ ! -f "$inputs/stripes.png" ]; then
  convert -size 2x256 xc:black -fill white -draw 'line 1,0 1,255' -write mpr:pair +delete \
    -size 256x256 tile:mpr:pair -depth 8 -type TrueColor "$inputs/stripes.png"
fi
if [ ! -f "$inputs/desktop.svg" ]; then
  # A rounded tile with a gradient and a soft shadow, a light disc with a dark ring and a
  # play sign, on transparency: the kind of drawing an application icon is.
  cat >"$inputs/desktop.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">
<defs>
<linearGradient id="tile" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#58b4ff"/><stop offset="1" stop-color="#1d4fa8"/></linearGradient>
<filter id="shadow" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="12"/></filter>
</defs>
<rect x="64" y="80" width="392" height="392" rx="72" fill="#000" fill-opacity="0.45" filter="url(#shadow)"/>
<rect x="60" y="52" width="392" height="392" rx="72" fill="url(#tile)"/>
<circle cx="256" cy="248" r="120" fill="#f4f7fb" stroke="#163a7a" stroke-width="14"/>
<polygon points="226,190 226,306 322,248" fill="#163a7a"/>
</svg>
SVG
fi
# The same kind of picture as pixels.
desktop_png "$inputs/desktop.png"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

mean() { convert "$1" -format '%[fx:int(mean.r*255+0.5)]' info:; }
echo "1. stripes 256 px -> 16 px, mean of the 16 px image"
"$cli" icon "$inputs/stripes.png" --sizes 16 -o "$out/stripes.ico" >/dev/null
"$cli" icon "$inputs/stripes.png" --sizes 16 --no-sharpen -o "$out/stripes-plain.ico" >/dev/null
convert "$inputs/stripes.png" -resize 16x16 "$out/im.png"
convert "$inputs/stripes.png" -colorspace RGB -resize 16x16 -colorspace sRGB "$out/im-linear.png"
printf '   velmora %s (unsharpened %s); convert %s, linear form %s\n' \
  "$(mean "$out/stripes.ico[0]")" "$(mean "$out/stripes-plain.ico[0]")" "$(mean "$out/im.png")" \
  "$(mean "$out/im-linear.png")"

for source in desktop.svg desktop.png; do
  in="$inputs/$source"
  echo "2. $source: bytes of the PNG entries of a 7-size icon"
  "$cli" icon "$in" --sizes "$sizes" --png-entries all -o "$out/small.ico" >/dev/null
  "$cli" icon "$in" --sizes "$sizes" --png-entries all --optimize -o "$out/smallest.ico" >/dev/null
  rm -rf "$out/x" "$out/z"
  mkdir -p "$out/x" "$out/z"
  icotool -x -o "$out/x" "$out/small.ico"
  zopfli=0
  for f in "$out"/x/*.png; do
    zopflipng -m -y "$f" "$out/z/$(basename "$f")" >/dev/null
    zopfli=$((zopfli + $(stat -c %s "$out/z/$(basename "$f")")))
  done
  small=$(entries "$out/small.ico")
  smallest=$(entries "$out/smallest.ico")
  printf '   zopflipng -m %d bytes\n' "$zopfli"
  printf '   default    %d bytes: %sx\n' "$small" "$(ratio "$small" "$zopfli")"
  printf '   --optimize %d bytes: %sx\n' "$smallest" "$(ratio "$smallest" "$zopfli")"

  echo "3. $source: time of the 7-size icon, medians of $runs runs in turn"
  ours=(icon "$in" --sizes "$sizes" --png-entries all -o "$out/t.ico")
  read -r a b r < <(paired "$runs" "$cli" "${ours[@]}" \
    -- convert -background none "$in" -define icon:auto-resize=256,128,64,48,32,24,16 "$out/m.ico")
  printf '   velmora %.3f s, convert auto-resize %.3f s: velmora takes %sx its time\n' "$a" "$b" "$r"
  read -r a b r < <(paired "$runs" "$cli" "${ours[@]}" \
    -- convert -background none "$in" -colorspace RGB \
    \( -clone 0 -resize 256x256 \) \( -clone 0 -resize 128x128 \) \( -clone 0 -resize 64x64 \) \
    \( -clone 0 -resize 48x48 \) \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 24x24 \) \
    \( -clone 0 -resize 16x16 \) -delete 0 -colorspace sRGB "$out/ml.ico")
  printf '   velmora %.3f s, convert linear light %.3f s: velmora takes %sx its time\n' "$a" "$b" "$r"
done
