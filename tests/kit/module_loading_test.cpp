// The kit's modules are loaded the first time a file needs them and not before: reading
// or probing a PNG, or recognising a TIFF, JPEG, GIF, WebP, JPEG XL, AVIF, HEIC or WMF
// file by its bytes, maps no module nor the libraries behind it; writing a TIFF maps the
// codec module, decoding a JPEG XL file the HEIF and JPEG XL decoder, decoding a WMF the
// metafile renderer. A program of its own, so that no other test has loaded a module
// first.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/codec.h"
#include "kit/codecs/picture_codec_test_util.h"
#include "kit/image_types.h"
#include "support/temp_dir.h"

using namespace kit;

namespace {

// The box an AVIF or HEIC file starts with, naming its major brand.
std::vector<uint8_t> FtypBox(const char* brand) {
    std::vector<uint8_t> box{0, 0, 0, 20, 'f', 't', 'y', 'p'};
    box.insert(box.end(), brand, brand + 4);
    box.insert(box.end(), {0, 0, 0, 0, 'm', 'i', 'f', '1'});
    return box;
}

// Expects this process to have the codec module, the HEIF and JPEG XL decoder (each with
// the libraries it pulls in) and the metafile renderer (with librsvg) mapped or not, as
// said.
void ExpectMapped(const std::string& stage, bool codecs, bool heifJxl, bool metafile) {
    const std::vector<uint8_t> bytes = ReadBytes("/proc/self/maps");
    const std::string maps(bytes.begin(), bytes.end());
    ASSERT_FALSE(maps.empty());
    const struct {
        const char* file;
        bool mapped;
    } libraries[] = {
        {"/libvelmora_codecs.so", codecs}, {"/libtiff.so", codecs},
        {"/libjpeg.so", codecs},           {"/libgif.so", codecs},
        {"/libopenjp2.so", codecs},        {"/libmng.so", codecs},
        {"/libwebp.so", codecs},           {"/libvelmora_heif_jxl.so", heifJxl},
        {"/libheif.so", heifJxl},          {"/libde265.so", heifJxl},
        {"/libx265.so", heifJxl},          {"/libaom.so", heifJxl},
        {"/libdav1d.so", heifJxl},         {"/libjxl.so", heifJxl},
        {"/libhwy.so", heifJxl},           {"/libvelmora_metafile.so", metafile},
        {"/librsvg-2.so", metafile},
    };
    for (const auto& library : libraries)
        EXPECT_EQ(maps.find(library.file) != std::string::npos, library.mapped)
            << stage << ": " << library.file;
}

}  // namespace

TEST(ModuleLoading, AModuleIsMappedWhenAFileOfItsFormatsIsFirstDecoded) {
    CTempDir dir;
    Image picture = picturetest::Pattern(5, 4, false);
    const std::string png = dir.file("picture.png");
    ASSERT_TRUE(save(picture, png, IMAGE_TYPE_PNG)) << picture.lastError();
    const std::string jxl = dir.file("picture.jxl");
    std::string said;
    ASSERT_EQ(RunCommand("cjxl " + Quoted(png) + " " + Quoted(jxl) + " -d 0 2>&1", &said), 0)
        << said;
    const std::vector<uint8_t> jxlBytes = ReadBytes(jxl);
    std::vector<uint8_t> wmf;
    std::string error;
    ASSERT_TRUE(encode({&picture}, IMAGE_TYPE_WMF, "wmf", wmf, error)) << error;

    Image read;
    ASSERT_TRUE(load(read, png, IMAGE_TYPE_PNG)) << read.lastError();
    PageInfo info;
    ASSERT_TRUE(probe(info, png, IMAGE_TYPE_UNKNOWN, 0, error)) << error;
    const std::vector<uint8_t> webp{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    for (const auto& [bytes, type] :
         {std::pair{jxlBytes, IMAGE_TYPE_JXL},
          {std::vector<uint8_t>{'I', 'I', 42, 0}, IMAGE_TYPE_TIF},
          {std::vector<uint8_t>{0xFF, 0xD8, 0xFF}, IMAGE_TYPE_JPG},
          {std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'}, IMAGE_TYPE_GIF},
          {webp, IMAGE_TYPE_WEBP},
          {FtypBox("avif"), IMAGE_TYPE_AVIF},
          {FtypBox("heic"), IMAGE_TYPE_HEIC},
          {wmf, IMAGE_TYPE_WMF}})
        EXPECT_EQ(detectType(bytes.data(), bytes.size()), type);
    ExpectMapped("a PNG read and probed, the others recognised", false, false, false);

    std::vector<uint8_t> tiff;
    ASSERT_TRUE(encode({&picture}, IMAGE_TYPE_TIF, "tif", tiff, error)) << error;
    ExpectMapped("a TIFF written", true, false, false);

    ASSERT_TRUE(decode(read, jxlBytes.data(), jxlBytes.size(), IMAGE_TYPE_UNKNOWN))
        << read.lastError();
    EXPECT_EQ(read.type(), IMAGE_TYPE_JXL);
    EXPECT_EQ(read.width(), 5u);
    ExpectMapped("a JPEG XL decoded", true, true, false);

    ASSERT_TRUE(decode(read, wmf.data(), wmf.size(), IMAGE_TYPE_WMF)) << read.lastError();
    ExpectMapped("a WMF decoded", true, true, true);
}
