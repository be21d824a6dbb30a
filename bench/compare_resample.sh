#!/usr/bin/env bash
# Side-by-side timing of resampling with our kit (bench/resample_tool) and with
# ImageMagick's convert, on the same PPM input and writing PPM output on both sides.
# Each case runs RUNS times per side; the best wall-clock time of each side is kept
# and the ratio ImageMagick / ours printed (above 1 means ours is faster). The last
# column is the best time our tool reports for the resample alone (no file I/O).
#
#   bench/compare_resample.sh [BUILD_DIR] [RUNS]
# BUILD_DIR defaults to build/release (configure and build it with the release
# preset first: cmake --build --preset release --target resample_tool).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
runs=${2:-5}
tool=$build/bench/resample_tool
[[ -x $tool ]] || { echo "missing $tool: build the resample_tool target first" >&2; exit 1; }
command -v convert >/dev/null || { echo "ImageMagick's convert is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A 4000x3000 photo-like input (smooth plasma with detail), made once.
convert -size 1000x750 plasma:fractal -resize 4000x3000! -attenuate 0.3 +noise Gaussian \
    -depth 8 "$work/in.ppm"

# Best wall-clock time of a command, in milliseconds.
best_ms() {
    local best=""
    for ((i = 0; i < runs; i++)); do
        local t0 t1
        t0=$(date +%s%N)
        "$@" >/dev/null
        t1=$(date +%s%N)
        local ms=$(((t1 - t0) / 1000000))
        if [[ -z $best || $ms -lt $best ]]; then best=$ms; fi
    done
    echo "$best"
}

# Best in-process resample time the tool prints ("METHOD 12.34 ms"), in milliseconds.
best_inner_ms() {
    for ((i = 0; i < runs; i++)); do "$@"; done | awk '
        { if (best == "" || $2 < best) best = $2 }
        END { printf "%.1f", best }'
}

compare() {  # label, our method, ImageMagick filter, source, size
    local label=$1 method=$2 filter=$3 src=$4 size=$5
    local ours magick
    ours=$(best_ms "$tool" "$src" "$work/ours.ppm" "${size%x*}" "${size#*x}" "$method")
    magick=$(best_ms convert "$src" -filter "$filter" -resize "$size!" "$work/magick.ppm")
    local ratio inner
    ratio=$(awk -v a="$magick" -v b="$ours" 'BEGIN { if (b < 1) b = 1; printf "%.1f", a / b }')
    inner=$(best_inner_ms "$tool" "$src" "$work/ours.ppm" "${size%x*}" "${size#*x}" "$method")
    printf "%-28s %-9s %8d ms %8d ms %7sx %9s ms\n" "$label" "$filter" "$ours" "$magick" "$ratio" \
        "$inner"
}

printf "%-28s %-9s %11s %11s %8s %12s\n" "case (ours)" "IM filter" "ours" "ImageMagick" "ratio" \
    "resample"
echo "4000x3000 -> 256x192, file to file"
compare "nearest (1)" nearest Point "$work/in.ppm" 256x192
compare "bilinear (2)" bilinear Triangle "$work/in.ppm" 256x192
compare "B-spline (3)" bspline Spline "$work/in.ppm" 256x192
compare "bicubic (4)" bicubic Catrom "$work/in.ppm" 256x192
compare "Lanczos (6)" lanczos Lanczos "$work/in.ppm" 256x192
compare "Hermite (8)" hermite Hermite "$work/in.ppm" 256x192
compare "area shrink (bilinear path)" area Box "$work/in.ppm" 256x192

# Enlarging, where both sides apply the kernel at source scale.
"$tool" "$work/in.ppm" "$work/small.ppm" 1000 750 area >/dev/null
echo "1000x750 -> 4000x3000, file to file"
compare "bilinear (2)" bilinear Triangle "$work/small.ppm" 4000x3000
compare "bicubic (4)" bicubic Catrom "$work/small.ppm" 4000x3000
compare "Lanczos (6)" lanczos Lanczos "$work/small.ppm" 4000x3000
