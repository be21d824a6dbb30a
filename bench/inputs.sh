# Sourced by the comparison scripts: the pictures they share, each made once with
# ImageMagick and kept.
# plasma_inputs DIR: DIR/big.png (4096 px) and DIR/small.png (256 px), RGBA plasma with
# an alpha gradient.
plasma_inputs() {
  local size name
  mkdir -p "$1"
  for name in big:4096 small:256; do
    size=${name#*:}
    [ -f "$1/${name%%:*}.png" ] && continue
    [ "$size" = 4096 ] && echo "making a 4096x4096 RGBA PNG (plasma with an alpha gradient)..."
    convert -seed 7 -size "${size}x$size" plasma: \( -size "${size}x$size" gradient: -rotate 90 \) \
      -alpha off -compose copy_opacity -composite -depth 8 "$1/${name%%:*}.png"
  done
}
# desktop_png FILE: a 512 px desktop icon as pixels: a rounded tile with a gradient and a
# soft shadow, a light disc with a dark ring and a play sign, on transparency.
desktop_png() {
  [ -f "$1" ] && return
  mkdir -p "$(dirname "$1")"
  convert -size 512x512 xc:none \
    \( -size 512x512 xc:none -fill 'rgba(0,0,0,0.45)' -draw 'roundrectangle 64,80 456,472 72,72' -blur 0x12 \) \
    -compose over -composite \
    \( -size 392x392 gradient:'#58b4ff'-'#1d4fa8' \( -size 392x392 xc:black -fill white \
       -draw 'roundrectangle 0,0 391,391 72,72' \) -alpha off -compose copy_opacity -composite \) \
    -geometry +60+52 -compose over -composite \
    -fill '#f4f7fb' -stroke '#163a7a' -strokewidth 14 -draw 'circle 256,248 256,128' \
    -fill '#163a7a' -stroke none -draw 'polygon 226,190 226,306 322,248' \
    -depth 8 "$1"
}
