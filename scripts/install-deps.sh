#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
# With the argument "fuzz", also what the fuzz preset needs (clang and its runtime).
set -euo pipefail

packages=(
  # build
  cmake ninja-build pkg-config g++ ccache clang-format
  # libraries
  libsimpleini-dev libcli11-dev zlib1g-dev
  libpng-dev libjpeg62-turbo-dev libtiff-dev libgif-dev libopenjp2-7-dev libmng-dev
  libwmf-dev libemf2svg-dev librsvg2-dev libcairo2-dev fonts-urw-base35
  # the PNG writer's deflate (libdeflate) and its smallest mode (Zopfli)
  libdeflate-dev libzopfli-dev
  libwebp-dev libheif-dev libjxl-dev
  # colour profiles: pictures are converted to sRGB on import
  liblcms2-dev
  # the window (Qt 6 Widgets and SVG artwork; X11 for the lock-key indicators)
  qt6-base-dev qt6-svg-dev libx11-dev fonts-dejavu-core
  # the help file (chmcmd compiles it, chmlib reads it)
  fp-utils libchm-dev
  # installation and the Debian package: the desktop entry's check, dpkg-shlibdeps
  desktop-file-utils dpkg-dev file
  # tests and benchmarks; ImageMagick and icoutils read back what we write; zopflipng and
  # the Adwaita icons for the PNG writer's bench
  libgtest-dev libbenchmark-dev imagemagick icoutils libopenjp2-tools zopfli adwaita-icon-theme
  # Qt's ICNS reader, which reads back the .icns files the icon sets hold; icns2png and
  # Pillow read them and the .icns files the tests make
  qt6-image-formats-plugins icnsutils python3-pil
  # the WebP, HEIF/AVIF and JPEG XL tools make and read back the tests' files
  webp libheif-examples libjxl-tools
  # a Windows library with icon and cursor resources, made for the tests and read back by
  # wrestool (icoutils) and icoextract
  gcc-mingw-w64-x86-64 binutils-mingw-w64-x86-64 icoextract
  # a headless Chromium tells whether the web set's manifest makes the site installable
  chromium
  # Windows' own cursor loader under Wine, through a checker built with MinGW-w64
  wine64
  # Little CMS's tools and Pillow's ImageCms check the conversion to sRGB
  liblcms2-utils
  # aapt compiles the Android icon set's resource tree against the framework's resources
  aapt android-framework-res
)
[ "${1:-}" = fuzz ] && packages+=(clang libclang-rt-14-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
