// The module's decoders, one file per library, behind the C table of decoder.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/codecs/heif_jxl_decoder.h"

namespace kit::heif_jxl {

// Holds a decoded page's pixels until the kit gives them back.
struct PixelOwner {
    virtual ~PixelOwner() = default;
    std::vector<uint8_t> icc;  // the page's colour profile, when it has one
};

// As VelmoraDecodePageFn, with the message in error.
bool decodeHeif(const uint8_t* data, size_t size, int page, const char* format,
                VelmoraDecodedPage& out, std::string& error);
bool decodeJxl(const uint8_t* data, size_t size, int page, const char* format,
               VelmoraDecodedPage& out, std::string& error);

// As VelmoraHeifJxlDecoder::readJxlHeader.
int readJxlHeader(const uint8_t* data, size_t size, bool complete, VelmoraJxlHeader& out);

std::string heifVersion();
std::string jxlVersion();

}  // namespace kit::heif_jxl
