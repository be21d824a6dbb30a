// Items drawn from a vector file: resample draws them afresh at the new size, every edit
// of their pixels turns them into raster items, and undo and revert bring the source back.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kit/codec.h"
#include "kit/codecs/svg.h"
#include "kit/image_types.h"
#include "model/plain_item_list.h"
#include "model/vector_source.h"
#include "ops/dispatcher.h"
#include "ops/operation_codes.h"
#include "ops/resample_rotate.h"
#include "support/collection_fixture.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace {

// A disc on transparency: any pixel resample of it shows blur at the edge that a fresh
// drawing does not have.
const std::string kDisc =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
    "<circle cx=\"8\" cy=\"8\" r=\"6\" fill=\"#2060c0\"/><rect width=\"3\" height=\"3\"/></svg>";

// Decodes the SVG text to pixels and keeps those same bytes as the item's vector source, so the
// item can be drawn again.
CIcoImage VectorItem(const std::string& text, const std::string& name = "disc.svg") {
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    CIcoImage item;
    EXPECT_TRUE(kit::decode(item, data, text.size(), kit::IMAGE_TYPE_SVG)) << item.lastError();
    item.m_pVectorSource = std::make_shared<const kit::BulkBytes>(data, data + text.size());
    item.m_strFileName = name;
    return item;
}

// Exact comparison: size, depth, whether alpha exists, and every pixel's colour and alpha must all
// match.
bool SamePixels(const kit::Image& a, const kit::Image& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.bpp() != b.bpp() ||
        a.alphaIsValid() != b.alphaIsValid())
        return false;
    for (uint32_t y = 0; y < a.height(); ++y)
        for (uint32_t x = 0; x < a.width(); ++x)
            if (!(a.pixelColor(x, y, true) == b.pixelColor(x, y, true)))
                return false;
    return true;
}

// Draws kDisc straight through the SVG codec at the given size; this is the reference for a fresh
// drawing.
kit::Image Drawn(uint32_t width, uint32_t height) {
    kit::Image out;
    std::string error;
    EXPECT_TRUE(kit::codecs::svg::draw(reinterpret_cast<const uint8_t*>(kDisc.data()), kDisc.size(),
                                       width, height, out, error))
        << error;
    return out;
}

// Selects item 0, so the operations that act on the selection work on the vector item.
struct Fixture : CDispatcherFixture {
    explicit Fixture(std::vector<CIcoImage> items) : CDispatcherFixture(std::move(items)) {
        list->Select(0);
    }
    CIcoImage& item() { return images.m_arrImages[0]; }
};

}  // namespace

// For each of the six methods, a resample to 61x40 must equal a fresh drawing and keep the SVG
// type. Going back to 16 must reproduce the first decode exactly. Two undo snapshots exist, and
// undo restores width 61 along with the same source.
TEST(VectorItem, ResampleDrawsAfreshEveryMethodAndUndoBringsTheOldSizeBack) {
    for (const int method : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(method);
        Fixture f({VectorItem(kDisc)});
        const CVectorSource source = f.item().m_pVectorSource;
        const kit::Image before = f.item();
        CResampleRequest request;
        request.method = method;
        request.width = 61;
        request.height = 40;
        ResampleSelected(f.images, *f.list, f.ui, request);
        EXPECT_TRUE(SamePixels(f.item(), Drawn(61, 40)));
        // Comparing pointers shows the same shared source object is kept on the item.
        EXPECT_EQ(f.item().m_pVectorSource, source);  // kept, not copied
        EXPECT_EQ(f.item().type(), kit::IMAGE_TYPE_SVG);
        // Down again: drawn at 16 x 16, not shrunk from the larger pixels.
        request.width = request.height = 16;
        ResampleSelected(f.images, *f.list, f.ui, request);
        // Equality with the original decode shows the 16x16 result was drawn again rather than
        // shrunk from the 61x40 pixels.
        EXPECT_TRUE(SamePixels(f.item(), before));
        ASSERT_EQ(f.images.m_arrUndo.size(), 2u);
        ASSERT_TRUE(f.images.UndoLast());
        EXPECT_EQ(f.item().width(), 61u);
        EXPECT_EQ(f.item().m_pVectorSource, source);
    }
    // A size the drawing cannot take: reported, the item unchanged and no snapshot.
    Fixture f({VectorItem(kDisc)});
    CResampleRequest request;
    request.width = 40000;
    request.height = 2;
    ResampleSelected(f.images, *f.list, f.ui, request);
    EXPECT_EQ(f.item().width(), 16u);
    EXPECT_TRUE(f.images.m_arrUndo.empty());
    ASSERT_EQ(f.ui.messages.size(), 1u);
    EXPECT_NE(f.ui.messages[0].text.find("32767"), std::string::npos) << f.ui.messages[0].text;
}

TEST(VectorItem, EveryPixelEditMakesARasterItemAndUndoOrRevertBringsTheSourceBack) {
    // Each of these pixel edits must drop the source, and undo must bring it back. Applying the
    // edit again and then reverting restores both the source and 24-bit depth, even after a depth
    // change such as OP_BPP1.
    const uint32_t edits[] = {OP_FLIP,    OP_MIRROR,   OP_BPP1,     OP_BPP4,     OP_BPP8,
                              OP_BPP24,   OP_GAMMA,    OP_CONTRAST, OP_LIGHT,    OP_SOFTEN,
                              OP_SHARPEN, OP_NEGATIVE, OP_EDGE,     OP_COLORIZE, OP_THRESHOLD50};
    for (const uint32_t mask : edits) {
        SCOPED_TRACE(mask);
        Fixture f({VectorItem(kDisc)});
        COperationParams params;
        // Hue, saturation and blend are filled in for the edits that take them.
        params.hue = 100;
        params.saturation = 100;
        params.blend = 50;
        f.dispatcher->ApplyOperation(mask, 1, params);
        EXPECT_FALSE(HasVectorSource(f.item()));
        ASSERT_TRUE(f.images.UndoLast());
        EXPECT_TRUE(HasVectorSource(f.item()));
        f.dispatcher->ApplyOperation(mask, 1, params);
        f.dispatcher->ApplyOperation(OP_REVERT, 0, params);
        EXPECT_TRUE(HasVectorSource(f.item()));
        EXPECT_EQ(f.item().bpp(), 24);
    }
    // What leaves the pixels alone keeps the source: a duplicate (both items), the
    // transparent colour, a transparency removal refused on an alpha item.
    Fixture f({VectorItem(kDisc)});
    // All three flags go in one call; the duplicate yields two items, and both must still carry
    // the source.
    f.dispatcher->ApplyOperation(OP_DUPLICATE | OP_TRANS_WRITE_RGB | OP_TRANS_REMOVE, 0,
                                 COperationParams{});
    ASSERT_EQ(f.images.m_arrImages.size(), 2u);
    EXPECT_TRUE(HasVectorSource(f.images.m_arrImages[0]));
    EXPECT_TRUE(HasVectorSource(f.images.m_arrImages[1]));
}

// A 30-degree rotation turns the item into a raster one, and undo restores the source. An item
// without a source cannot be drawn, and the draw call reports an error.
TEST(VectorItem, RotateMakesARasterItemAndAPlainItemHasNothingToDraw) {
    Fixture f({VectorItem(kDisc)});
    CRotateValues request;
    request.angle = 30;
    RotateSelected(f.images, *f.list, f.ui, request);
    EXPECT_FALSE(HasVectorSource(f.item()));
    ASSERT_TRUE(f.images.UndoLast());
    EXPECT_TRUE(HasVectorSource(f.item()));

    CIcoImage plain;
    kit::Image out;
    std::string error;
    EXPECT_FALSE(DrawVectorSource(plain, 8, 8, out, error));
    EXPECT_FALSE(error.empty());
}

// The SVG page is measured but not drawn: it gets its 16x16 size, the SVG type, one frame and an
// alpha channel that is zero everywhere. Drawing it afterwards matches a direct drawing.
TEST(VectorItem, APageMeasuredButNotDrawnKeepsItsSizeAndSourceAndOtherFilesLoadAsUsual) {
    CTempDir dir;
    std::ofstream(dir.file("disc.svg")) << kDisc;
    CIcoImage page;
    page.setFrame(0);
    ASSERT_TRUE(LoadVectorPageUndrawn(page, dir.file("disc.svg")));
    EXPECT_EQ(page.width(), 16u);
    EXPECT_EQ(page.height(), 16u);
    EXPECT_EQ(page.type(), kit::IMAGE_TYPE_SVG);
    EXPECT_EQ(page.numFrames(), 1);
    ASSERT_TRUE(page.alphaIsValid());
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            ASSERT_EQ(page.alphaAt(x, y), 0);
    kit::Image drawn;
    std::string error;
    ASSERT_TRUE(DrawVectorSource(page, 16, 16, drawn, error)) << error;
    EXPECT_TRUE(SamePixels(drawn, Drawn(16, 16)));

    // A raster file, a missing one: the caller loads them as usual.
    CIcoImage raster = VectorItem(kDisc);
    // The PNG holds the disc's pixels with no vector source. Like a missing file, it is refused,
    // and the item stays invalid with its frame 4 unchanged.
    ASSERT_TRUE(kit::save(raster, dir.file("disc.png"), kit::IMAGE_TYPE_PNG));
    for (const char* name : {"disc.png", "gone.svg"}) {
        CIcoImage untouched;
        untouched.setFrame(4);
        EXPECT_FALSE(LoadVectorPageUndrawn(untouched, dir.file(name))) << name;
        EXPECT_FALSE(untouched.isValid());
        EXPECT_EQ(untouched.frame(), 4);
    }
}
