// The list of codecs. Each format file defines its entry.
#include "kit/codecs/codec_table.h"
#include "kit/codecs/codecs.h"

namespace kit::codecs {

const std::vector<Codec>& allCodecs() {
    // Order matters for recognition by content: the first sniffer that matches wins,
    // so formats with strong signatures come before weak ones.
    static const std::vector<Codec> codecs = {
        pngCodec(),
        jpegCodec(),
        gifCodec(),
        tiffCodec(),
        jp2Codec(),
        jpcCodec(),
        mngCodec(),
        webpCodec(),
        avifCodec(),
        heicCodec(),
        jxlCodec(),
        rasCodec(),
        pcxCodec(),
        pnmCodec(),
        pgxCodec(),
        bmpCodec(),
        icoCodec(),
        curCodec(),
        aniCodec(),  // RIFF ... ACON
        wmfCodec(),
        svgCodec(),  // markup with an <svg element, or gzip holding it
        icnsCodec(),
        exeCodec(),  // "MZ" whose header points to a PE or NE header
        // Weak sniffers last.
        tgaCodec(),
        wbmpCodec(),
    };
    return codecs;
}

const Codec* findCodec(int type) {
    for (const Codec& codec : allCodecs())
        if (codec.type == type)
            return &codec;
    return nullptr;
}

}  // namespace kit::codecs
