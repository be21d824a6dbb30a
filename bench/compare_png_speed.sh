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

# shellcheck source=bench/release.sh
source "$(dirname "$0")/release.sh"
runs="${1:-5}"
inputs="$root/build/bench-inputs"
sizes=16,24,32,48,64,128,256
adwaita=/usr/share/icons/Adwaita/512x512

command -v zopflipng >/dev/null || { echo "zopflipng is missing: apt-get install zopfli" >&2; exit 1; }
build_release velmora-cli

# shellcheck source=bench/inputs.sh
source "$root/bench/inputs.sh"
# shellcheck source=bench/median.sh
source "$root/bench/median.sh"
plasma_inputs "$inputs"
desktop="$inputs/icon-quality/desktop.png"
desktop_png "$desktop"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

show() {  # label, target, then paired's three figures
  printf '%-44s velmora %7.3f s, other %7.3f s: %sx (target %s)\n' "$1" "$3" "$4" "$5" "$2"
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
