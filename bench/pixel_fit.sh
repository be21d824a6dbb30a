#!/usr/bin/env bash
# The pixel fit's figures (ops/size_set.h, kit/ops/pixel_fit.h), from pixel_fit_tool:
#  * crispness at 16, 20, 24, 32 and 48 px: of the edge pixels (pixels whose square,
#    grown by half a pixel on every side, holds both a clear and an opaque pixel of a
#    drawing 16 times as large), the share with alpha 0 or 255, without and with the fit;
#    and the largest change of alpha and of a premultiplied channel the fit makes;
#  * on a fixture of one-unit strokes 0.3 units off a 16-unit grid (256-unit view box),
#    a drawing of circles only, and ten of Debian's Adwaita symbolic icons;
#  * the time a 7-size icon from an SVG takes with and without the fit, and against
#    ImageMagick's convert (run in pairs, see median.sh).
#   bench/pixel_fit.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
build=${1:-build/release}
cli=$build/bin/velmora-cli
tool=$build/bench/pixel_fit_tool
runs=${RUNS:-9}
here=$(dirname "$0")
source "$here/median.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ns='xmlns="http://www.w3.org/2000/svg"'
{
  echo "<svg $ns width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">"
  for at in 52.8 116.8 180.8; do
    echo "<rect x=\"$at\" y=\"36.8\" width=\"16\" height=\"176\" fill=\"#204a87\"/>"
    echo "<rect x=\"36.8\" y=\"$at\" width=\"176\" height=\"16\" fill=\"#204a87\"/>"
  done
  echo "</svg>"
} >"$work/strokes.svg"
cat >"$work/circles.svg" <<EOF
<svg $ns width="256" height="256" viewBox="0 0 256 256">
<circle cx="128" cy="128" r="120" fill="none" stroke="#a40000" stroke-width="16"/>
<circle cx="128" cy="128" r="72" fill="#4e9a06"/><circle cx="128" cy="128" r="30" fill="#fff"/></svg>
EOF

adwaita=/usr/share/icons/Adwaita/scalable
icons=(places/folder-symbolic.svg places/user-home-symbolic.svg places/user-trash-symbolic.svg
  actions/edit-copy-symbolic.svg actions/document-save-symbolic.svg actions/view-list-symbolic.svg
  devices/computer-symbolic.svg mimetypes/text-x-generic-symbolic.svg
  actions/mail-send-symbolic.svg devices/printer-symbolic.svg)

for f in "$work/strokes.svg" "$work/circles.svg"; do
  echo "== $(basename "$f")"
  "$tool" "$f" 16 20 24 32 48
done
for icon in "${icons[@]}"; do
  [ -f "$adwaita/$icon" ] || { echo "== $icon: missing (adwaita-icon-theme)"; continue; }
  echo "== $icon"
  "$tool" "$adwaita/$icon" 16 20 24 32 48
done

# Rasters: does the fit help a picture shrunk to small sizes? The strokes drawn at 256 px
# and Adwaita's 512 px application icons, at the sizes that divide them.
"$cli" convert "$work/strokes.svg" "$work/strokes.png" >/dev/null
echo "== strokes.png (the strokes drawn at 256 px, a raster)"
"$tool" "$work/strokes.png" 16 32
for png in /usr/share/icons/Adwaita/512x512/devices/computer.png \
  /usr/share/icons/Adwaita/512x512/places/folder.png \
  /usr/share/icons/Adwaita/512x512/mimetypes/text-x-generic.png; do
  [ -f "$png" ] || continue
  echo "== $png (a raster)"
  "$tool" "$png" 16 32
done

sizes=16,24,32,48,64,128,256
in=$adwaita/${icons[0]}
[ -f "$in" ] || in=$work/strokes.svg
echo
echo "== time of a 7-size icon from $(basename "$in") (medians of $runs pairs, seconds)"
read -r fit plain r1 < <(paired "$runs" "$cli" icon "$in" --sizes "$sizes" -o "$work/a.ico" -- \
  "$cli" icon "$in" --sizes "$sizes" --no-pixel-fit -o "$work/b.ico")
echo "with the fit $fit  without $plain  ratio $r1 (target at most 1.25)"
if command -v convert >/dev/null; then
  read -r ours theirs r2 < <(paired "$runs" "$cli" icon "$in" --sizes "$sizes" -o "$work/a.ico" -- \
    convert -background none "$in" -define icon:auto-resize="$sizes" "$work/c.ico")
  echo "velmora-cli $ours  ImageMagick $theirs  ratio $r2"
fi
