// The first bytes of the formats the codec module reads: the kit recognises their files
// without loading the module, and the module's decoders check them too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit::codecs {

bool sniffTiff(const uint8_t* data, size_t size);
bool sniffJpeg(const uint8_t* data, size_t size);
bool sniffGif(const uint8_t* data, size_t size);
bool isJp2(const uint8_t* data, size_t size);         // a JP2 file's signature box
bool isCodeStream(const uint8_t* data, size_t size);  // a bare JPEG 2000 code stream
bool isMng(const uint8_t* data, size_t size);         // MNG, or JNG
bool sniffWebp(const uint8_t* data, size_t size);

}  // namespace kit::codecs
