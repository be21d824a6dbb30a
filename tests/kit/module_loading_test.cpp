// The kit's modules are loaded the first time a file needs them and not before: reading
// or probing a PNG, or recognising a JPEG XL, AVIF, HEIC or WMF file by its bytes, maps
// neither module nor the libraries behind it; decoding a JPEG XL file maps the HEIF and
// JPEG XL decoder, decoding a WMF the metafile renderer. A program of its own, so that
// no other test has loaded a module first.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Expects this process to have the HEIF and JPEG XL decoder (with each library it pulls
// in) and the metafile renderer (with librsvg) mapped or not, as said.
void ExpectMapped(const std::string& stage, bool heifJxl, bool metafile) {
    const std::string maps = ReadText("/proc/self/maps");
    ASSERT_FALSE(maps.empty());
    const struct {
        const char* file;
        bool mapped;
    } libraries[] = {
        {"/libvelmora_heif_jxl.so", heifJxl},
        {"/libheif.so", heifJxl},
        {"/libde265.so", heifJxl},
        {"/libx265.so", heifJxl},
        {"/libaom.so", heifJxl},
        {"/libdav1d.so", heifJxl},
        {"/libjxl.so", heifJxl},
        {"/libhwy.so", heifJxl},
        {"/libvelmora_metafile.so", metafile},
        {"/librsvg-2.so", metafile},
    };
    for (const auto& library : libraries)
        EXPECT_EQ(maps.find(library.file) != std::string::npos, library.mapped)
            << stage << ": " << library.file;
}

}  // namespace

TEST(ModuleLoading, AModuleIsMappedWhenAFileOfItsFormatsIsFirstDecoded) {
    CTempDir dir;
    Image picture;
    ASSERT_TRUE(picture.create(5, 4, 24));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            picture.setPixelColor(x, y, RgbQuad{uint8_t(x * 50), uint8_t(y * 60), 90, 0});
    const std::string png = dir.file("picture.png");
    ASSERT_TRUE(save(picture, png, IMAGE_TYPE_PNG)) << picture.lastError();
    const std::string jxl = dir.file("picture.jxl");
    std::string said;
    ASSERT_EQ(RunCommand("cjxl '" + png + "' '" + jxl + "' -d 0 2>&1", &said), 0) << said;
    const std::string jxlText = ReadText(jxl);
    const std::vector<uint8_t> jxlBytes(jxlText.begin(), jxlText.end());
    std::vector<uint8_t> wmf;
    std::string error;
    ASSERT_TRUE(encode({&picture}, IMAGE_TYPE_WMF, "wmf", wmf, error)) << error;

    Image read;
    ASSERT_TRUE(load(read, png, IMAGE_TYPE_PNG)) << read.lastError();
    PageInfo info;
    ASSERT_TRUE(probe(info, png, IMAGE_TYPE_UNKNOWN, 0, error)) << error;
    const std::vector<uint8_t> avif{0,   0,   0, 20, 'f', 't', 'y', 'p', 'a', 'v',
                                    'i', 'f', 0, 0,  0,   0,   'm', 'i', 'f', '1'};
    std::vector<uint8_t> heic = avif;
    std::copy_n("heic", 4, heic.begin() + 8);
    EXPECT_EQ(detectType(jxlBytes.data(), jxlBytes.size()), IMAGE_TYPE_JXL);
    EXPECT_EQ(detectType(avif.data(), avif.size()), IMAGE_TYPE_AVIF);
    EXPECT_EQ(detectType(heic.data(), heic.size()), IMAGE_TYPE_HEIC);
    EXPECT_EQ(detectType(wmf.data(), wmf.size()), IMAGE_TYPE_WMF);
    ExpectMapped("a PNG read and probed, the others recognised", false, false);

    ASSERT_TRUE(decode(read, jxlBytes.data(), jxlBytes.size(), IMAGE_TYPE_UNKNOWN))
        << read.lastError();
    EXPECT_EQ(read.type(), IMAGE_TYPE_JXL);
    EXPECT_EQ(read.width(), 5u);
    ExpectMapped("a JPEG XL decoded", true, false);

    ASSERT_TRUE(decode(read, wmf.data(), wmf.size(), IMAGE_TYPE_WMF)) << read.lastError();
    ExpectMapped("a WMF decoded", true, true);
}
