#!/usr/bin/env bash
# Icon quality and size against the reference tools:
#
#   bench/compare_icon_quality.sh [RUNS]      (default 5 runs per timed command)
#
# 1. Stripes: 1-pixel black and white columns of 256 px made into a 16 px icon. Shrunk in
#    linear light the mean is near 187 (half the light); in sRGB values it is 128.
# 2. Bytes: a 7-size icon (16, 24, 32, 48, 64, 128, 256) with PNG entries at every size,
#    made from a 512 px desktop-icon-like picture, default and --optimize, against the
#    same entries each run through `zopflipng -m` (targets: at most 1.05x and 1.0x).
#    zopflipng may change an entry's colour type (to a palette, say), which an icon's
#    32-bit PNG entry cannot.
# 3. Time: the default mode against ImageMagick's icon:auto-resize of the same sizes
#    (target: under half its time) and its linear-light form (-colorspace RGB, resize,
#    -colorspace sRGB).
#
# Needs the release build, ImageMagick, icoutils and zopflipng (Debian: apt-get install
# zopfli).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
cli="$root/build/release/bin/velmora-cli"
inputs="$root/build/bench-inputs/icon-quality"
lock=/tmp/velmora-build.lock
sizes=16,24,32,48,64,128,256

command -v zopflipng >/dev/null || { echo "zopflipng is missing: apt-get install zopfli" >&2; exit 1; }
cd "$root"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
flock "$lock" cmake --build --preset release --target velmora-cli >/dev/null

mkdir -p "$inputs"
if [ ! -f "$inputs/stripes.png" ]; then
  convert -size 2x256 xc:black -fill white -draw 'line 1,0 1,255' -write mpr:pair +delete \
    -size 256x256 tile:mpr:pair -depth 8 -type TrueColor "$inputs/stripes.png"
fi
if [ ! -f "$inputs/desktop.png" ]; then
  # A rounded tile with a gradient, a light disc with a dark ring, a soft shadow, on
  # transparency: the kind of picture an application icon is.
  convert -size 512x512 xc:none \
    \( -size 512x512 xc:none -fill 'rgba(0,0,0,0.45)' -draw 'roundrectangle 64,80 456,472 72,72' -blur 0x12 \) \
    -compose over -composite \
    \( -size 392x392 gradient:'#58b4ff'-'#1d4fa8' \( -size 392x392 xc:black -fill white \
       -draw 'roundrectangle 0,0 391,391 72,72' \) -alpha off -compose copy_opacity -composite \) \
    -geometry +60+52 -compose over -composite \
    -fill '#f4f7fb' -stroke '#163a7a' -strokewidth 14 -draw 'circle 256,248 256,128' \
    -fill '#163a7a' -stroke none -draw 'polygon 226,190 226,306 322,248' \
    -depth 8 "$inputs/desktop.png"
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# shellcheck source=bench/median.sh
source "$root/bench/median.sh"

mean() { convert "$1" -format '%[fx:int(mean.r*255+0.5)]' info:; }

echo "1. stripes 256 px -> 16 px, mean of the 16 px image"
"$cli" icon "$inputs/stripes.png" --sizes 16 -o "$out/stripes.ico" >/dev/null
"$cli" icon "$inputs/stripes.png" --sizes 16 --no-sharpen -o "$out/stripes-plain.ico" >/dev/null
convert "$inputs/stripes.png" -resize 16x16 "$out/im.png"
convert "$inputs/stripes.png" -colorspace RGB -resize 16x16 -colorspace sRGB "$out/im-linear.png"
printf '   velmora %s (unsharpened %s); convert %s, linear form %s\n' \
  "$(mean "$out/stripes.ico[0]")" "$(mean "$out/stripes-plain.ico[0]")" "$(mean "$out/im.png")" \
  "$(mean "$out/im-linear.png")"

echo "2. bytes of the PNG entries of a 7-size icon from a 512 px picture"
entries() {  # the PNG entries' bytes: the file less its header and directory
  echo $(($(stat -c %s "$1") - 6 - 16 * 7))
}
"$cli" icon "$inputs/desktop.png" --sizes "$sizes" --png-entries all -o "$out/small.ico" >/dev/null
"$cli" icon "$inputs/desktop.png" --sizes "$sizes" --png-entries all --optimize \
  -o "$out/smallest.ico" >/dev/null
mkdir -p "$out/x" "$out/z"
icotool -x -o "$out/x" "$out/small.ico"
zopfli=0
for f in "$out"/x/*.png; do
  zopflipng -m -y "$f" "$out/z/$(basename "$f")" >/dev/null
  zopfli=$((zopfli + $(stat -c %s "$out/z/$(basename "$f")")))
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
small=$(entries "$out/small.ico")
smallest=$(entries "$out/smallest.ico")
printf '   zopflipng -m %d bytes\n' "$zopfli"
printf '   default    %d bytes: %sx\n' "$small" "$(ratio "$small" "$zopfli")"
printf '   --optimize %d bytes: %sx\n' "$smallest" "$(ratio "$smallest" "$zopfli")"

echo "3. time of the 7-size icon, median of $runs runs"
ours=$(median "$cli" icon "$inputs/desktop.png" --sizes "$sizes" --png-entries all -o "$out/t.ico")
bitmaps=$(median "$cli" icon "$inputs/desktop.png" --sizes "$sizes" -o "$out/t.ico")
theirs=$(median convert "$inputs/desktop.png" -define icon:auto-resize=256,128,64,48,32,24,16 "$out/m.ico")
linear=$(median convert "$inputs/desktop.png" -colorspace RGB \
  \( -clone 0 -resize 256x256 \) \( -clone 0 -resize 128x128 \) \( -clone 0 -resize 64x64 \) \
  \( -clone 0 -resize 48x48 \) \( -clone 0 -resize 32x32 \) \( -clone 0 -resize 24x24 \) \
  \( -clone 0 -resize 16x16 \) -delete 0 -colorspace sRGB "$out/ml.ico")
printf '   velmora (PNG entries) %.3f s, (bitmaps below 256) %.3f s\n' "$ours" "$bitmaps"
printf '   convert auto-resize   %.3f s: velmora takes %sx its time\n' "$theirs" "$(ratio "$ours" "$theirs")"
printf '   convert linear light  %.3f s: velmora takes %sx its time\n' "$linear" "$(ratio "$ours" "$linear")"
