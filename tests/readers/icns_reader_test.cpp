// Our .icns files read back by Qt's ICNS reader (the qt6-image-formats-plugins plugin):
// every entry, its size and its pixels; the macOS file of an icon set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "io/icon_set.h"
#include "kit/codec.h"
#include "kit/codecs/icns.h"
#include "kit/file_io.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// A picture with a distinct colour and opacity at every pixel, rows from the bottom.
kit::Image Picture(uint32_t size) {
    kit::Image image;
    image.create(size, size, 24);
    image.alphaCreate();
    for (uint32_t y = 0; y < size; ++y) {
        uint8_t* p = image.mutableRow(y);
        for (uint32_t x = 0; x < size; ++x) {
            p[3 * x] = static_cast<uint8_t>(x * 7 + y);
            p[3 * x + 1] = static_cast<uint8_t>(y * 11 + size);
            p[3 * x + 2] = static_cast<uint8_t>((x ^ y) * 5);
            image.setAlphaAt(x, y, static_cast<uint8_t>((x * 37 + y * 17) % 255 + 1));
        }
    }
    return image;
}

// Largest channel difference between Qt's picture and ours: straight colours, or, when Qt
// keeps the picture premultiplied (its 24-bit entries with a mask), premultiplied ones.
int MaxDifference(const QImage& read, const kit::Image& ours) {
    const bool premultiplied = read.pixelFormat().premultiplied() == QPixelFormat::Premultiplied;
    const QImage rgba = read.convertToFormat(premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                                           : QImage::Format_RGBA8888);
    int worst = 0;
    for (uint32_t y = 0; y < ours.height(); ++y) {
        const uchar* line = rgba.constScanLine(static_cast<int>(ours.height() - 1 - y));
        for (uint32_t x = 0; x < ours.width(); ++x) {
            const kit::RgbQuad c = ours.pixelColor(x, y, true);
            const auto scaled = [&](int v) {
                return premultiplied ? (v * c.reserved + 127) / 255 : v;
            };
            const uchar* q = line + 4 * x;
            worst =
                std::max({worst, std::abs(q[0] - scaled(c.red)), std::abs(q[1] - scaled(c.green)),
                          std::abs(q[2] - scaled(c.blue)), std::abs(q[3] - c.reserved)});
        }
    }
    return worst;
}

}  // namespace

TEST(IcnsReadByQt, EveryEntryHasItsSizeAndOurPixels) {
    ASSERT_TRUE(QImageReader::supportedImageFormats().contains("icns"))
        << "Qt's ICNS reader is missing (qt6-image-formats-plugins)";
    std::map<uint32_t, kit::Image> images;
    std::vector<const kit::Image*> pointers;
    for (uint32_t size : {16u, 32u, 64u, 128u, 256u, 512u, 1024u}) {
        images[size] = Picture(size);
        pointers.push_back(&images[size]);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(kit::codecs::encodeIcns(pointers, bytes, error)) << error;
    CTempDir dir;
    const std::string path = dir.file("app.icns");
    ASSERT_TRUE(kit::writeFileAtomic(path, bytes.data(), bytes.size(), error)) << error;

    // Qt lists every entry in file order: the 24-bit is32 and il32 with their masks first,
    // kept premultiplied (so within rounding), then the PNG ones, exact.
    QImageReader reader(QString::fromStdString(path), "icns");
    ASSERT_EQ(reader.imageCount(), 12) << reader.errorString().toStdString();
    std::map<int, int> entriesOfSize;
    for (int i = 0; i < reader.imageCount(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
        ASSERT_EQ(read.width(), read.height());
        ++entriesOfSize[read.width()];
        const auto found = images.find(static_cast<uint32_t>(read.width()));
        ASSERT_NE(found, images.end());
        EXPECT_LE(MaxDifference(read, found->second), i < 2 ? 1 : 0);
    }
    // Three entry types hold 32 pixels, two 16, 256 and 512 (one of them the 2x form).
    EXPECT_EQ(
        entriesOfSize,
        (std::map<int, int>{{16, 2}, {32, 3}, {64, 1}, {128, 1}, {256, 2}, {512, 2}, {1024, 1}}));
}

TEST(IcnsReadByQt, TheIconSetsMacosFileHoldsEverySize) {
    CIcoImage item;
    static_cast<kit::Image&>(item) = Picture(512);
    CIconSetOptions options;
    options.targets = {IconSetTarget::Macos};
    options.name = "app";
    CTempDir dir;
    options.folder = dir.path();
    CScriptedUserInterface ui;
    CIconSetOutcome outcome;
    ASSERT_TRUE(CIconSetWriter(ui).Write({&item}, options, outcome)) << outcome.error;
    EXPECT_TRUE(ui.messages.empty());

    QImageReader reader(QString::fromStdString(dir.file("app.icns")), "icns");
    ASSERT_EQ(reader.imageCount(), 12);
    std::multiset<int> sizes;
    for (int i = 0; i < reader.imageCount(); ++i) {
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(read.width(), read.height());
        EXPECT_TRUE(read.hasAlphaChannel());
        sizes.insert(read.width());
    }
    EXPECT_EQ(sizes, (std::multiset<int>{16, 16, 32, 32, 32, 64, 128, 256, 256, 512, 512, 1024}));
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
