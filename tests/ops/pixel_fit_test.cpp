// The pixel fit: the per-axis mapping, crisp strokes in small sizes drawn from an SVG,
// curves left as they are, and the switch that turns it off.
#include "kit/ops/pixel_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "kit/codec.h"
#include "kit/image_types.h"
#include "model/vector_source.h"
#include "ops/size_set.h"

namespace {

// One-unit strokes of a 16-unit grid (a unit is 16 view units) at an offset of 0.3 units:
// three vertical and three horizontal ones.
std::string StrokesSvg() {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\">";
    for (double at : {3.3, 7.3, 11.3}) {
        const std::string a = std::to_string(at * 16);
        svg += "<rect x=\"" + a + "\" y=\"36.8\" width=\"16\" height=\"176\" fill=\"#204a87\"/>";
        svg += "<rect x=\"36.8\" y=\"" + a + "\" width=\"176\" height=\"16\" fill=\"#204a87\"/>";
    }
    return svg + "</svg>";
}

const std::string kCircles =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\">"
    "<circle cx=\"128\" cy=\"128\" r=\"120\" fill=\"none\" stroke=\"#a40000\" stroke-width=\"16\"/>"
    "<circle cx=\"128\" cy=\"128\" r=\"72\" fill=\"#4e9a06\"/>"
    "<circle cx=\"128\" cy=\"128\" r=\"30\" fill=\"#ffffff\"/></svg>";

CIcoImage VectorItem(const std::string& text) {
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    CIcoImage item;
    EXPECT_TRUE(kit::decode(item, data, text.size(), kit::IMAGE_TYPE_SVG)) << item.lastError();
    item.m_pVectorSource = std::make_shared<const kit::BulkBytes>(data, data + text.size());
    return item;
}

CIcoImage Icon(const CIcoImage& page, int size, bool fit) {
    CIcoImage icon;
    std::string error;
    EXPECT_TRUE(MakeSquareIcon(page, size, {.m_bPixelFit = fit}, icon, error)) << error;
    return icon;
}

// The share of the edge pixels (kit::crispShare) of a size drawn with alpha 0 or 255,
// judged against a drawing eight times as large.
double Crisp(const CIcoImage& page, int size, bool fit) {
    kit::FitAnalysis large;
    EXPECT_TRUE(kit::analyseForFit(Icon(page, 8 * size, false), large));
    return kit::crispShare(large, Icon(page, size, fit));
}

int LargestChange(const kit::Image& a, const kit::Image& b) {
    int most = 0;
    for (uint32_t y = 0; y < a.height(); ++y)
        for (uint32_t x = 0; x < a.width(); ++x) {
            most = std::max(most, std::abs(a.alphaRow(y)[x] - b.alphaRow(y)[x]));
            for (int c = 0; c < 3; ++c)
                most = std::max(most, std::abs(a.row(y)[3 * x + c] - b.row(y)[3 * x + c]));
        }
    return most;
}

}  // namespace

TEST(PixelFit, MappingPutsEachEdgeOnAPixelKeepingOrderStrokesAndCentre) {
    struct Case {
        double pixelsPerUnit;
        double offset;              // of the artwork, in units
        std::vector<double> units;  // edges in units of a 16-unit grid
    };
    const Case cases[] = {
        {1.0, 0.3, {2, 3, 6, 7, 10, 11, 13, 14}},
        {1.0, 0.5, {1, 2, 4, 8, 9, 15}},
        {1.25, 0.0, {2, 3, 5, 6, 10, 11, 13, 14}},  // 1-unit strokes: 1.25 px each
        {1.25, 0.3, {1, 2, 3, 4, 7, 8, 12, 12.5}},  // and a half-unit one
        {1.5, 0.0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},    // every unit an edge
        {1.5, 0.3, {3, 3.5, 8, 9, 12, 13}},
        {2.0, 0.25, {2, 2.4, 5, 6, 9, 10, 13, 14}},  // a stroke of 0.8 px
        {1.0, 0.0, {1, 1.3, 2}},                     // closer than a pixel apart
    };
    for (const Case& c : cases) {
        const auto length = static_cast<uint32_t>(std::lround(16 * c.pixelsPerUnit));
        std::vector<double> edges;
        for (double u : c.units)
            edges.push_back((u + c.offset) * c.pixelsPerUnit);
        const kit::AxisMap m = kit::fitAxis(edges, {}, length, edges.front(), edges.back());
        SCOPED_TRACE(testing::Message() << c.pixelsPerUnit << " px a unit, offset " << c.offset);
        EXPECT_DOUBLE_EQ(m.map(0), 0);
        EXPECT_DOUBLE_EQ(m.map(length), length);
        double before = -1;
        for (size_t i = 0; i + 1 < m.from.size(); ++i)
            EXPECT_LE(m.to[i], m.to[i + 1]);  // monotone
        for (double e : edges) {
            const double to = m.map(e);
            EXPECT_DOUBLE_EQ(to, std::round(to)) << "edge at " << e;
            EXPECT_LE(std::fabs(to - e), 1.5) << "edge at " << e;
            if (before >= 0) {
                EXPECT_GE(to - before, 1.0) << "edge at " << e;  // order kept, 1 px apart
            }
            before = to;
        }
        const double shift =
            (m.map(edges.front()) + m.map(edges.back()) - edges.front() - edges.back()) / 2;
        EXPECT_LE(std::fabs(shift), 0.5);
        for (double t : {0.5, 3.0, 7.25, length - 0.5})
            EXPECT_NEAR(m.map(m.unmap(t)), t, 1e-9);
    }
}

TEST(PixelFit, SeparateEdgesGoToTheNearestPixel) {
    const std::vector<double> edges = {2.4, 5.6, 9.49, 12.51};
    const kit::AxisMap m = kit::fitAxis(edges, {}, 16, 2.4, 12.51);
    const double expected[] = {2, 6, 9, 13};
    for (size_t i = 0; i < edges.size(); ++i)
        EXPECT_DOUBLE_EQ(m.map(edges[i]), expected[i]);
    // More edges than pixel boundaries: the shortest are left out, the rest still fit.
    const kit::AxisMap crowded =
        kit::fitAxis({1.1, 1.4, 1.7, 2.0, 2.3, 2.6}, {5, 1, 5, 1, 5, 1}, 4, 1.1, 2.6);
    for (size_t i = 1; i + 1 < crowded.to.size(); ++i) {
        EXPECT_DOUBLE_EQ(crowded.to[i], std::round(crowded.to[i]));
        EXPECT_GE(crowded.to[i] - crowded.to[i - 1], i == 1 ? 0.0 : 1.0);
    }
    EXPECT_LT(crowded.from.size(), 8u);  // some edges were left out
}

TEST(PixelFit, StrokesOffTheGridComeOutCrispAtEverySmallSize) {
    const CIcoImage page = VectorItem(StrokesSvg());
    for (int size : {16, 20, 24, 32}) {
        SCOPED_TRACE(size);
        EXPECT_GE(Crisp(page, size, true), 0.9);
        EXPECT_LE(Crisp(page, size, false), 0.6);  // the fixture does need the fit
    }
}

TEST(PixelFit, CurvesAreLeftAlmostAsTheyAre) {
    const CIcoImage page = VectorItem(kCircles);
    for (int size : {16, 20, 24, 32, 48}) {
        SCOPED_TRACE(size);
        EXPECT_LE(LargestChange(Icon(page, size, true), Icon(page, size, false)), 8);
    }
}

TEST(PixelFit, OnlySmallVectorSizesAreFittedAndTheSwitchTurnsItOff) {
    const CIcoImage page = VectorItem(StrokesSvg());
    EXPECT_GT(LargestChange(Icon(page, 20, true), Icon(page, 20, false)), 64);
    EXPECT_EQ(LargestChange(Icon(page, 64, true), Icon(page, 64, false)), 0);
    std::vector<CIcoImage> on, off;
    std::string error;
    ASSERT_TRUE(MakeSizeSet({&page}, {20, 256}, {}, on, error)) << error;
    ASSERT_TRUE(MakeSizeSet({&page}, {20, 256}, {.m_bPixelFit = false}, off, error)) << error;
    EXPECT_GT(LargestChange(on[0], off[0]), 64);
    EXPECT_EQ(LargestChange(on[0], Icon(page, 20, true)), 0);
    EXPECT_EQ(LargestChange(off[0], Icon(page, 20, false)), 0);
    EXPECT_EQ(LargestChange(on[1], off[1]), 0);
}
