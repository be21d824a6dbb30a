#!/usr/bin/env bash
# Builds the fuzz preset, makes a seed corpus from the files the codec tests write and
# the kept findings (tests/data/crashers/<format>/), and runs each decoder's fuzzer for
# SECONDS (default 120). Findings land in build/fuzz/findings/<format>/.
#   fuzz/run.sh [SECONDS] ["jpg gif ..." (default: every format)] [libFuzzer options...]
# Memory is limited to 1 GiB (resident and per allocation) and one input to 5 s; options
# given after the formats come later on the command line and so win.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-120}
only=${2:-}
extra=("${@:3}")
scripts/install-deps.sh fuzz
cmake --preset asan >/dev/null && cmake --build --preset asan --target codec_tests
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz

seeds=build/fuzz/seeds
rm -rf "$seeds" && mkdir -p "$seeds"
VELMORA_SEED_DIR=$PWD/$seeds build/asan/tests/codec_tests >/dev/null 2>&1 || true

# Sort the seeds by extension into one corpus per decoder.
declare -A ext_of=([bmp]="bmp" [gif]="gif" [jpg]="jpg jpeg" [png]="png" [ico]="ico" [tif]="tif tiff"
                   [tga]="tga" [pcx]="pcx" [wbmp]="wbmp" [wmf]="wmf emf" [jp2]="jp2 j2k" [jpc]="jpc j2c"
                   [pgx]="pgx" [pnm]="pnm pgm ppm pbm pam" [ras]="ras" [mng]="mng jng"
                   [svg]="svg svgz" [webp]="webp" [avif]="avif" [heic]="heic heif" [jxl]="jxl"
                   [icns]="icns")
                   [ani]="ani")
                   [exe]="exe dll icl cpl scr ocx mun")
for name in "${!ext_of[@]}"; do
  [ -n "$only" ] && [[ " $only " != *" $name "* ]] && continue
  corpus=build/fuzz/corpus/$name findings=build/fuzz/findings/$name
  mkdir -p "$corpus" "$findings"
  for e in ${ext_of[$name]}; do
    find "$seeds" -iname "*.$e" -size -200k -exec cp -t "$corpus" {} + 2>/dev/null || true
  done
  # Every input a fuzzer found before is a seed too.
  cp -t "$corpus" tests/data/crashers/"$name"/* 2>/dev/null || true
  echo "== $name: $(ls "$corpus" | wc -l) seeds, ${seconds}s"
  # Only libFuzzer's statistics and the sanitizers' and libFuzzer's reports ("ERROR:")
  # are shown, not libjxl's trace of failing checks (JXL_RETURN_IF_ERROR lines).
  LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp \
  build/fuzz/fuzz/fuzz_$name "$corpus" -artifact_prefix="$findings/" -max_total_time="$seconds" \
    -rss_limit_mb=1024 -malloc_limit_mb=1024 -timeout=5 -print_final_stats=1 "${extra[@]}" 2>&1 |
    grep -E 'stat::|ERROR:|SUMMARY|Done' || true
done
