// Image type ids: the kit's format numbers, passed to load and save.
#pragma once

namespace kit {

enum ImageType : int {
    IMAGE_TYPE_UNKNOWN = 0,
    IMAGE_TYPE_BMP = 1,
    IMAGE_TYPE_GIF = 2,
    IMAGE_TYPE_JPG = 3,
    IMAGE_TYPE_PNG = 4,
    IMAGE_TYPE_ICO = 5,
    IMAGE_TYPE_TIF = 6,
    IMAGE_TYPE_TGA = 7,
    IMAGE_TYPE_PCX = 8,
    IMAGE_TYPE_WBMP = 9,
    IMAGE_TYPE_WMF = 10,
    IMAGE_TYPE_JP2 = 11,
    IMAGE_TYPE_JPC = 12,
    IMAGE_TYPE_PGX = 13,
    IMAGE_TYPE_PNM = 14,
    IMAGE_TYPE_RAS = 15,
    // 16 is never produced from an extension.
    IMAGE_TYPE_MNG = 17,
    IMAGE_TYPE_SVG = 18,
    IMAGE_TYPE_CUR = 23,
    IMAGE_TYPE_WEBP = 19,
    IMAGE_TYPE_AVIF = 20,
    IMAGE_TYPE_HEIC = 21,
    IMAGE_TYPE_JXL = 22,
    IMAGE_TYPE_ICNS = 24,
    IMAGE_TYPE_ANI = 25,
    IMAGE_TYPE_EXE = 26,  // Windows programs and libraries (icon and cursor resources)
};

}  // namespace kit
