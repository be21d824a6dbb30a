// The run-length deflate encoder: every stream inflates, by zlib, to the very bytes, alone
// or joined to the next one; runs of every length, blocks of every kind and the stored
// form of bytes that do not pack; no larger than zlib's own run-length mode.
#include "kit/codecs/deflate_runs.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

using kit::codecs::deflateRuns;
using kit::codecs::deflateRunsBound;

namespace {

std::vector<uint8_t> Pack(const std::vector<uint8_t>& data, bool last) {
    std::vector<uint8_t> out(deflateRunsBound(data.size()));
    out.resize(deflateRuns(data.data(), data.size(), last, out.data()));
    return out;
}

// Inflates a raw deflate stream into at most `room` bytes; false unless it ends exactly
// where the stream does.
bool Inflate(const std::vector<uint8_t>& packed, size_t room, std::vector<uint8_t>& out) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK)
        return false;
    out.assign(room, 0);
    z.next_in = const_cast<uint8_t*>(packed.data());
    z.avail_in = static_cast<uInt>(packed.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole;
}

size_t ZlibRleSize(const std::vector<uint8_t>& data) {
    z_stream z{};
    deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_RLE);
    std::vector<uint8_t> out(deflateBound(&z, data.size()));
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    const size_t size = z.total_out;
    deflateEnd(&z);
    return size;
}

// Noise around a slow trend with some flat stretches, as filtered photographic rows are.
std::vector<uint8_t> Photographic(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 6);
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = (i / 700) % 9 == 0 ? 0 : static_cast<uint8_t>(std::lround(noise(random)));
    return data;
}

struct Case {
    std::string name;
    std::vector<uint8_t> data;
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"one byte", {42}});
    cases.push_back({"three equal bytes", {7, 7, 7}});
    // Too short for codes of its own: the fixed codes, with literals of 8 and 9 bits.
    cases.push_back({"fixed codes", {0, 143, 144, 255, 200, 200, 200, 200, 7}});
    cases.push_back({"photographic, many blocks", Photographic(300000, 1)});
    std::vector<uint8_t> runs;
    for (int length = 1; length <= 600; ++length)  // every run length, and runs over 258
        runs.insert(runs.end(), static_cast<size_t>(length), static_cast<uint8_t>(length));
    cases.push_back({"runs of every length", runs});
    cases.push_back({"one byte repeated", std::vector<uint8_t>(1u << 20, 0xAB)});
    std::mt19937 random(3);
    std::vector<uint8_t> noise(200000);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(random());
    cases.push_back({"noise (stored)", noise});
    std::vector<uint8_t> few(40000);  // two symbols: the shortest codes
    for (size_t i = 0; i < few.size(); ++i)
        few[i] = (random() & 1) ? 0 : 255;
    cases.push_back({"two symbols", few});
    // Counts that make Fibonacci's numbers with the end of block's 1, no byte next to an
    // equal one: Huffman's codes would be 18 bits long, deflate allows 15.
    std::vector<uint8_t> skewed;
    for (uint32_t symbol = 0, count = 1, before = 2; symbol < 18; ++symbol) {
        skewed.insert(skewed.begin(), count, static_cast<uint8_t>(symbol * 11));
        count = std::exchange(before, before + count);
    }
    std::vector<uint8_t> apart(skewed.size());  // the most frequent first, every other place
    for (size_t i = 0, at = 0; i < skewed.size(); ++i, at += 2)
        apart[at < apart.size() ? at : (at = 1)] = skewed[i];
    cases.push_back({"codes over 15 bits", apart});
    return cases;
}

TEST(DeflateRuns, InflatesToTheSameBytesAloneAndJoined) {
    const std::vector<Case> cases = Cases();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> packed = Pack(c.data, true);
        EXPECT_LE(packed.size(), deflateRunsBound(c.data.size()));
        std::vector<uint8_t> back;
        ASSERT_TRUE(Inflate(packed, c.data.size() + 1, back));
        EXPECT_EQ(back, c.data);
        // Unfinished, then another case's stream after it: one stream of both.
        const std::vector<uint8_t>& next = cases[(&c - cases.data() + 3) % cases.size()].data;
        std::vector<uint8_t> joined = Pack(c.data, false);
        EXPECT_LE(joined.size(), deflateRunsBound(c.data.size()));
        const std::vector<uint8_t> tail = Pack(next, true);
        joined.insert(joined.end(), tail.begin(), tail.end());
        std::vector<uint8_t> expected = c.data;
        expected.insert(expected.end(), next.begin(), next.end());
        ASSERT_TRUE(Inflate(joined, expected.size() + 1, back));
        EXPECT_EQ(back, expected);
    }
}

// Many short inputs of every texture, each one block or a few: every choice of block kind
// and code shape meets the decoder.
TEST(DeflateRuns, ShortInputsOfEveryTextureInflate) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 400; ++trial) {
        std::vector<uint8_t> data(random() % 3000);
        const int texture = trial % 4;
        const uint32_t alphabet = 1 + random() % 256;
        for (size_t i = 0; i < data.size(); ++i) {
            const bool repeat = i > 0 && (texture == 1   ? random() % 8 != 0
                                          : texture == 2 ? random() % 300 != 0
                                                         : false);
            data[i] = repeat ? data[i - 1] : static_cast<uint8_t>(random() % alphabet);
            if (texture == 3)  // a geometric spread: codes of many lengths
                data[i] = static_cast<uint8_t>(__builtin_ctz(random() | 0x10000u) * 13);
        }
        SCOPED_TRACE(trial);
        const std::vector<uint8_t> packed = Pack(data, true);
        std::vector<uint8_t> back;
        ASSERT_TRUE(Inflate(packed, data.size() + 1, back));
        ASSERT_EQ(back, data);
    }
}

TEST(DeflateRuns, PacksAsTightlyAsZlibsRunLengthMode) {
    for (const Case& c : Cases()) {
        if (c.data.size() < 1000)
            continue;
        SCOPED_TRACE(c.name);
        const size_t ours = Pack(c.data, true).size();
        EXPECT_LE(static_cast<double>(ours), ZlibRleSize(c.data) * 1.005 + 8);
    }
}

}  // namespace
