#!/bin/sh
# Times the 8-bit conversion (octree palette + error diffusion) of a 1024x1024
# photograph-like image against ImageMagick's "-colors 256 -dither FloydSteinberg",
# both reading and writing binary PPM, and prints the ratio. Uses the release build.
# Usage: bench/compare_quantize.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
RUNS=${1:-5}
LOCK=/tmp/velmora-build.lock
cmake --preset release >/dev/null
flock "$LOCK" cmake --build --preset release --target quantize_tool >/dev/null
TOOL=build/release/bench/quantize_tool

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A smooth random colour field with fine detail: many distinct colours, like a photo.
convert -seed 7 -size 1024x1024 plasma:fractal -blur 0x1 -depth 8 "$WORK/in.ppm"

# best_of CMD...: the shortest wall time of RUNS runs, in milliseconds.
best_of() {
    best=""
    i=0
    while [ "$i" -lt "$RUNS" ]; do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        t=$(( (end - start) / 1000000 ))
        if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
        i=$((i + 1))
    done
    echo "$best"
}

flock "$LOCK" true  # wait for other builds to finish so the timings are not disturbed
velmora=$(best_of "$TOOL" "$WORK/in.ppm" "$WORK/velmora.ppm")
magick=$(best_of convert "$WORK/in.ppm" -colors 256 -dither FloydSteinberg "$WORK/magick.ppm")
magick1=$(best_of env MAGICK_THREAD_LIMIT=1 convert "$WORK/in.ppm" -colors 256 -dither FloydSteinberg "$WORK/magick1.ppm")

echo "input: 1024x1024, $(identify -format %k "$WORK/in.ppm") colours"
echo "velmora:             ${velmora} ms, $(identify -format %k "$WORK/velmora.ppm") colours out"
echo "imagemagick:         ${magick} ms, $(identify -format %k "$WORK/magick.ppm") colours out"
echo "imagemagick 1 thread: ${magick1} ms"
# Distance from the input (root mean square error over the channels, 0..1).
rmse() { compare -metric RMSE "$WORK/in.ppm" "$1" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }
echo "rmse from input: velmora $(rmse "$WORK/velmora.ppm"), imagemagick $(rmse "$WORK/magick.ppm")"
awk -v v="$velmora" -v m="$magick" -v m1="$magick1" \
    'BEGIN { if (v < 1) v = 1; printf "ratio imagemagick/velmora: %.2f (1 thread: %.2f)\n", m / v, m1 / v }'
