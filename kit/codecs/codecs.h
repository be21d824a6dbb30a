// The codec entries of every format, defined in the format's own file.
#pragma once

#include "kit/codecs/codec_table.h"

namespace kit::codecs {

// Each format file defines one function returning its entry, e.g. Codec pngCodec();
// and registry.cpp lists it.
Codec pngCodec();
Codec jpegCodec();
Codec bmpCodec();
Codec icoCodec();
Codec jp2Codec();
Codec jpcCodec();
Codec mngCodec();
Codec wmfCodec();
Codec pcxCodec();
Codec pgxCodec();
Codec pnmCodec();
Codec rasCodec();
Codec tgaCodec();
Codec wbmpCodec();
Codec tiffCodec();
Codec gifCodec();
Codec svgCodec();
Codec curCodec();
Codec webpCodec();
Codec avifCodec();
Codec heicCodec();
Codec jxlCodec();
Codec icnsCodec();
Codec aniCodec();
Codec exeCodec();

}  // namespace kit::codecs
