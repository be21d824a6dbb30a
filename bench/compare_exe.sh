#!/usr/bin/env bash
# A Windows library of 500 icon images (100 groups of 16, 24, 32 and 48 pixel bitmaps and
# a 256 pixel PNG entry, made with mingw-w64 from plasma icons) read side by side with
# icoutils' wrestool: `velmora-cli extract` against `wrestool -x` (every group to a file),
# `velmora-cli info` (every page's header, each bitmap decoded) against `wrestool -l`,
# and the 500 pages through the window's import. Prints the median wall times and the
# ratios (wrestool time / Velmora time; above 1 means Velmora is faster).
#
#   bench/compare_exe.sh [RUNS]      (default 5 runs per command)
set -euo pipefail

# shellcheck source=bench/release.sh
source "$(dirname "$0")/release.sh"
runs="${1:-5}"
tool="$root/build/release/bench/window_import_tool"
inputs="$root/build/bench-inputs/exe"

build_release velmora-cli window_import_tool

if [ ! -f "$inputs/icons.dll" ]; then
  mkdir -p "$inputs"
  : >"$inputs/icons.rc"
  for i in $(seq 1 100); do
    for s in 16 24 32 48 256; do
      convert -seed "$i$s" -size "${s}x$s" plasma: -depth 8 "$inputs/p$s.png"
    done
    convert "$inputs"/p16.png "$inputs"/p24.png "$inputs"/p32.png "$inputs"/p48.png \
      "$inputs"/p256.png "$inputs/g$i.ico"
    echo "$((100 + i)) ICON \"g$i.ico\"" >>"$inputs/icons.rc"
  done
  (cd "$inputs" && x86_64-w64-mingw32-windres icons.rc -O coff -o icons.o &&
    x86_64-w64-mingw32-gcc -shared -nostdlib -Wl,--no-entry -o icons.dll icons.o)
fi
dll="$inputs/icons.dll"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
# shellcheck source=bench/median.sh
source "$root/bench/median.sh"
before_each_run() { rm -rf "${out:?}"/*; }

row() {
  printf '%-40s velmora %8.3f s   wrestool %8.3f s   ratio %5.2f\n' "$1" "$2" "$3" \
    "$(awk -v a="$3" -v b="$2" 'BEGIN {print a / b}')"
}
echo "median of $runs runs each; ratio = wrestool time / velmora time"
ours=$(median "$cli" extract "$dll" -o "$out")
theirs=$(median wrestool -x -t14 -o "$out" "$dll")
row "100 groups extracted" "$ours" "$theirs"
ours=$(median "$cli" info "$dll")
theirs=$(median wrestool -l "$dll")
row "500 pages listed" "$ours" "$theirs"
ours=$(QT_QPA_PLATFORM=offscreen median "$tool" "$dll")
printf '%-40s velmora %8.3f s\n' "500 pages through the window's import" "$ours"
