#!/usr/bin/env bash
# Every icon set at once (`velmora-cli set IN --target all --ios-legacy`) from a 1024 px
# PNG and from an SVG drawing, side by side with ImageMagick making the same picture
# sizes: one `convert IN -resize NxN OUT.png` per size the set writes (the favicon,
# Windows, macOS, Linux, Android and iOS sizes, each once). Prints the median seconds of
# each and the median ratio of the pairs (velmora / convert; below 1 means Velmora is
# faster). ImageMagick does less than the set (no shapes, no safe zone, no containers).
#
#   bench/compare_icon_set_all.sh [RUNS]      (default 5 pairs)
#
# PEER_SET_COMMAND, when set, is timed as a third column: a shell command reading "$IN"
# and writing into the folder "$OUT", run for each input (for whoever may run another
# icon set maker to compare).
set -euo pipefail

# shellcheck source=bench/release.sh
source "$(dirname "$0")/release.sh"
runs="${1:-5}"
inputs="$root/build/bench-inputs"

build_release velmora-cli

# shellcheck source=bench/inputs.sh
source "$root/bench/inputs.sh"
# shellcheck source=bench/median.sh
source "$root/bench/median.sh"

mkdir -p "$inputs/set"
desktop_png "$inputs/desktop.png"
[ -f "$inputs/set/logo-1024.png" ] || convert "$inputs/desktop.png" -resize 1024x1024 "$inputs/set/logo-1024.png"
cat >"$inputs/set/logo.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><defs>
<linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#58b4ff"/>
<stop offset="1" stop-color="#1d4fa8"/></linearGradient></defs>
<rect x="8" y="8" width="84" height="84" rx="16" fill="url(#g)"/>
<circle cx="50" cy="48" r="26" fill="#f4f7fb" stroke="#163a7a" stroke-width="4"/>
<path d="M44 36 L44 60 L64 48 Z" fill="#163a7a"/></svg>
SVG

# The picture sizes the set writes, each once.
sizes="16 20 22 24 29 30 32 36 40 48 58 60 64 72 76 80 87 96 108 120 128 144 152 162 167 180 192
       216 256 324 410 432 512 1024"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

ours() { rm -rf "$out/v" && "$cli" set "$1" --target all --ios-legacy --name app -o "$out/v"; }
theirs() {
  rm -rf "$out/m" && mkdir -p "$out/m"
  for n in $sizes; do convert -background none "$1" -resize "${n}x$n" "$out/m/$n.png"; done
}
peer() { rm -rf "$out/p" && mkdir -p "$out/p" && IN="$1" OUT="$out/p" bash -c "$PEER_SET_COMMAND"; }

echo "median of $runs pairs; ratio = velmora / convert (per pair)"
for input in "$inputs/set/logo-1024.png" "$inputs/set/logo.svg"; do
  ours "$input" >/dev/null || { echo "velmora-cli set failed on $input"; exit 1; }
  files=$(find "$out/v" -type f | wc -l)
  read -r v m r < <(paired "$runs" ours "$input" -- theirs "$input")
  printf '%-14s %3d files  velmora %7.3f s   convert (%d sizes) %7.3f s   ratio %5.2f\n' \
    "$(basename "$input")" "$files" "$v" "$(wc -w <<<"$sizes")" "$m" "$r"
  if [ -n "${PEER_SET_COMMAND:-}" ]; then
    read -r v p r < <(paired "$runs" ours "$input" -- peer "$input")
    printf '%-14s            velmora %7.3f s   peer %7.3f s   ratio %5.2f\n' "" "$v" "$p" "$r"
  fi
done
