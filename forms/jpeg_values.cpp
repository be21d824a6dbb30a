// The label of the JPEG settings dialog's slider.
#include "forms/jpeg_values.h"

std::string FormatCompressionLabel(int nCompression) {
    return "Compression level: " + std::to_string(nCompression) + "%";
}
