#!/usr/bin/env bash
# The PNG writer's speed and bytes against the reference tools:
#
#   bench/compare_png_speed.sh [RUNS]      (default 5 pairs per timed comparison)
#
# Time, as ratios of whole-process wall times (velmora / the other; below 1 velmora is
# faster). The two commands run in turn, so that a busy machine slows both alike; each
# ratio is the median of the ratios of the pairs. Targets in brackets.
# 1. A 256 px RGBA picture to an icon (`icon small.png`) against `convert` [0.30].
# 2. A 7-size icon (16 to 256) from a 512 px desktop icon against `convert` with
#    icon:auto-resize [0.50].
# 3. A 4096 px RGBA picture re-encoded as PNG against `convert` [0.20].
# Bytes of the 7-size icon's PNG entries, made with PNG entries at every size, against the
# same entries each run through `zopflipng -m` (it drops pHYs, as our entries do):
# 4. the default mode [1.15];
# 5. the smallest mode (--optimize) [1.00], and its time against `zopflipng -m` on the
#    seven entries one after the other [0.50].
# 4 and 5 are shown for the desktop icon and, when the Adwaita icon theme is installed,
# for three of its 512 px icons (a drawn device, a folder, a document).
#
# Needs the release build, ImageMagick, icoutils and zopflipng (Debian: apt-get install
# zopfli; scripts/install-deps.sh installs them with adwaita-icon-theme).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-5}"
cli="$root/build/release/bin/velmora-cli"
inputs="$root/build/bench-inputs"
lock=/tmp/velmora-build.lock
sizes=16,24,32,48,64,128,256
adwaita=/usr/share/icons/Adwaita/512x512

command -v zopflipng >/dev/null || { echo "zopflipng is missing: apt-get install zopfli" >&2; exit 1; }
cd "$root"
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
flock "$lock" cmake --build --preset release --target velmora-cli >/dev/null

# The inputs of compare_imagemagick.sh and compare_icon_quality.sh, made the same way.
mkdir -p "$inputs/icon-quality"
if [ ! -f "$inputs/big.png" ]; then
  convert -seed 7 -size 4096x4096 plasma: \( -size 4096x4096 gradient: -rotate 90 \) -alpha off \
    -compose copy_opacity -composite -depth 8 "$inputs/big.png"
fi
if [ ! -f "$inputs/small.png" ]; then
  convert -seed 7 -size 256x256 plasma: \( -size 256x256 gradient: -rotate 90 \) -alpha off \
    -compose copy_opacity -composite -depth 8 "$inputs/small.png"
fi
desktop="$inputs/icon-quality/desktop.png"
if [ ! -f "$desktop" ]; then
  convert -size 512x512 xc:none \
    \( -size 512x512 xc:none -fill 'rgba(0,0,0,0.45)' -draw 'roundrectangle 64,80 456,472 72,72' -blur 0x12 \) \
    -compose over -composite \
    \( -size 392x392 gradient:'#58b4ff'-'#1d4fa8' \( -size 392x392 xc:black -fill white \
       -draw 'roundrectangle 0,0 391,391 72,72' \) -alpha off -compose copy_opacity -composite \) \
    -geometry +60+52 -compose over -composite \
    -fill '#f4f7fb' -stroke '#163a7a' -strokewidth 14 -draw 'circle 256,248 256,128' \
    -fill '#163a7a' -stroke none -draw 'polygon 226,190 226,306 322,248' \
    -depth 8 "$desktop"
fi

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
middle() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
# Wall seconds of one run of a command, its output discarded.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {print b - a}'
}
# `paired N A... -- B...`: runs A and B in turn N times; prints A's and B's median seconds
# and the median of the ratios A/B of the pairs.
paired() {
  local n="$1" a=() b=() ta=() tb=() rs=() x y
  shift
  while [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  for ((i = 0; i < n; i++)); do
    x=$(seconds "${a[@]}")
    y=$(seconds "${b[@]}")
    ta+=("$x") tb+=("$y") rs+=("$(ratio "$x" "$y")")
  done
  echo "$(printf '%s\n' "${ta[@]}" | middle) $(printf '%s\n' "${tb[@]}" | middle)" \
    "$(printf '%s\n' "${rs[@]}" | middle)"
}
show() {  # label, target, then paired's three figures
  printf '%-44s velmora %7.3f s, other %7.3f s: %sx (target %s)\n' "$1" "$3" "$4" "$5" "$2"
}
entries() {  # the PNG entries' bytes: the file less its header and directory
  echo $(($(stat -c %s "$1") - 6 - 16 * 7))
}
# zopflipng -m on every PNG entry of an icon, one after the other, into folder $2.
zopfli_entries() {
  local f
  rm -rf "$2"
  mkdir -p "$2"
  for f in "$1"/*.png; do
    zopflipng -m -y "$f" "$2/$(basename "$f")" >/dev/null
  done
}

echo "time: medians of $runs pairs run in turn; ratio = velmora / the other"
read -r a b r < <(paired "$runs" "$cli" icon "$inputs/small.png" -o "$out/s.ico" \
  -- convert "$inputs/small.png" "$out/m.ico")
show "1. 256 px PNG -> ICO" 0.30 "$a" "$b" "$r"
read -r a b r < <(paired "$runs" "$cli" icon "$desktop" --sizes "$sizes" -o "$out/d.ico" \
  -- convert "$desktop" -define icon:auto-resize=256,128,64,48,32,24,16 "$out/m.ico")
show "2. 7-size icon from a 512 px PNG" 0.50 "$a" "$b" "$r"
read -r a b r < <(paired "$runs" "$cli" convert "$inputs/big.png" "$out/v.png" \
  -- convert "$inputs/big.png" "$out/m.png")
show "3. 4096 px PNG re-encoded" 0.20 "$a" "$b" "$r"
printf '   4096 px PNG bytes: velmora %d, convert %d\n' "$(stat -c %s "$out/v.png")" \
  "$(stat -c %s "$out/m.png")"
rm -f "$out/v.png" "$out/m.png"

sources=("$desktop")
for name in devices/drive-harddisk places/folder-download mimetypes/x-office-document; do
  [ -f "$adwaita/$name.png" ] && sources+=("$adwaita/$name.png")
done
first=1
for in in "${sources[@]}"; do
  echo "bytes of the PNG entries of a 7-size icon from $(basename "$in") against zopflipng -m"
  "$cli" icon "$in" --sizes "$sizes" --png-entries all -o "$out/small.ico" >/dev/null
  "$cli" icon "$in" --sizes "$sizes" --png-entries all --optimize -o "$out/smallest.ico" >/dev/null
  rm -rf "$out/x"
  mkdir -p "$out/x"
  icotool -x -o "$out/x" "$out/small.ico"
  zopfli_entries "$out/x" "$out/z"
  zopfli=$(cat "$out"/z/*.png | wc -c)
  small=$(entries "$out/small.ico")
  smallest=$(entries "$out/smallest.ico")
  printf '   zopflipng -m %d bytes; 4. default %d: %sx (target 1.15); 5. --optimize %d: %sx (target 1.00)\n' \
    "$zopfli" "$small" "$(ratio "$small" "$zopfli")" "$smallest" "$(ratio "$smallest" "$zopfli")"
  if [ "$first" = 1 ]; then
    # zopflipng takes seconds an entry: fewer pairs.
    read -r a b r < <(paired $(((runs + 1) / 2)) "$cli" icon "$in" --sizes "$sizes" --png-entries all \
      --optimize -o "$out/t.ico" -- zopfli_entries "$out/x" "$out/z")
    show "5. --optimize against zopflipng -m, time" 0.50 "$a" "$b" "$r"
    first=0
  fi
done
