// What each format file of the codec module gives the module's table (module_entry.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/codecs/codec_module.h"
#include "kit/image.h"

namespace kit::codecs {

using codec_module::ModuleFormat;

ModuleFormat tiffFormat();
ModuleFormat jpegFormat();
ModuleFormat gifFormat();
ModuleFormat jp2Format();
ModuleFormat jpcFormat();
ModuleFormat mngFormat();
ModuleFormat webpFormat();

// Writes the pages as the directories of one TIFF file, each stored as it is
// (tiff_encode.cpp).
bool encodeTiff(const std::vector<const Image*>& pages, const std::string& extension,
                std::vector<uint8_t>& out, std::string& error);

}  // namespace kit::codecs
