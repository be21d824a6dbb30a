// Run-length deflate: blocks of parsed symbols, each block written with the cheapest of
// its own Huffman codes, the fixed codes or stored bytes.
#include "kit/codecs/deflate_runs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace kit::codecs {

namespace {

constexpr int kLiteralCodes = 286;  // literals, end of block, lengths 257..285
constexpr int kEndOfBlock = 256;
constexpr int kLengthCodes = 29;
constexpr int kCodeLengthCodes = 19;
constexpr int kMinRun = 3;
constexpr int kMaxRun = 258;
// Symbols a block holds, as zlib's default memory level gives its blocks: larger blocks
// adapt less to the rows, smaller ones pay for their codes more often.
constexpr size_t kBlockSymbols = 16383;
constexpr size_t kStoredMax = 65535;

constexpr std::array<uint16_t, kLengthCodes> kLengthBase = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, kLengthCodes> kLengthExtra = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The order in which the code lengths of the code length codes are sent.
constexpr std::array<uint8_t, kCodeLengthCodes> kCodeLengthOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The length code (0..28, symbol 257 + code) of each run length.
constexpr std::array<uint8_t, kMaxRun + 1> kRunCode = [] {
    std::array<uint8_t, kMaxRun + 1> code{};
    for (int c = 0; c < kLengthCodes; ++c) {
        const int end = c + 1 < kLengthCodes ? kLengthBase[c + 1] : kMaxRun + 1;
        for (int length = kLengthBase[c]; length < end; ++length)
            code[length] = static_cast<uint8_t>(c);
    }
    return code;
}();

// Bits appended least significant first, written out four bytes at a time.
class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : start_(out), out_(out) {}

    // n <= 16
    void put(uint32_t bits, unsigned n) {
        buffer_ |= static_cast<uint64_t>(bits) << count_;
        count_ += n;
        if (count_ >= 32) {
            for (int i = 0; i < 4; ++i)
                out_[i] = static_cast<uint8_t>(buffer_ >> (8 * i));
            out_ += 4;
            buffer_ >>= 32;
            count_ -= 32;
        }
    }

    // Pads with zero bits to a byte boundary and writes what is held.
    void align() {
        while (count_ > 0) {
            *out_++ = static_cast<uint8_t>(buffer_);
            buffer_ >>= 8;
            count_ = count_ > 8 ? count_ - 8 : 0;
        }
    }

    void bytes(const uint8_t* data, size_t n) {
        if (n > 0)
            std::memcpy(out_, data, n);
        out_ += n;
    }

    size_t written() const { return static_cast<size_t>(out_ - start_); }

private:
    uint8_t* start_;
    uint8_t* out_;
    uint64_t buffer_ = 0;
    unsigned count_ = 0;
};

// Parses data[begin, size) into at most kBlockSymbols symbols, given to the visitor as
// literal(byte) or run(length) (a match at distance 1), and returns where it stopped.
// A run repeats the byte before it at least kMinRun times.
template <class Visitor>
size_t parseBlock(const uint8_t* data, size_t begin, size_t size, Visitor&& visit) {
    size_t at = begin;
    for (size_t symbols = 0; at < size && symbols < kBlockSymbols; ++symbols) {
        const uint8_t byte = data[at];
        if (at > 0 && at + kMinRun <= size && byte == data[at - 1] && byte == data[at + 1] &&
            byte == data[at + 2]) {
            const size_t end = std::min(size, at + kMaxRun);
            size_t stop = at + kMinRun;
            while (stop < end && data[stop] == byte)
                ++stop;
            visit.run(static_cast<int>(stop - at));
            at = stop;
        } else {
            visit.literal(byte);
            ++at;
        }
    }
    return at;
}

struct Counter {
    std::array<uint32_t, kLiteralCodes>& counts;
    void literal(uint8_t byte) { ++counts[byte]; }
    void run(int length) { ++counts[kEndOfBlock + 1 + kRunCode[length]]; }
};

// Code lengths of at most `limit` bits for the counts (0: unused symbol): Huffman's, with
// the deepest codes lifted as JPEG's code adjustment does when they exceed the limit. At
// least two symbols get codes, so that every code is complete.
template <size_t N>
void codeLengths(std::array<uint32_t, N> counts, int limit, std::array<uint8_t, N>& lengths) {
    lengths.fill(0);
    std::array<std::pair<uint32_t, int>, N> leaves;  // (count, symbol), rarest first
    int n = 0;
    for (size_t s = 0; s < N; ++s)
        if (counts[s] > 0)
            leaves[n++] = {counts[s], static_cast<int>(s)};
    for (size_t s = 0; n < 2; ++s)
        if (counts[s] == 0)
            leaves[n++] = {1, static_cast<int>(s)};
    std::sort(leaves.begin(), leaves.begin() + n);
    // Huffman's tree by two queues: the leaves in order, then the inner nodes as made.
    std::array<uint64_t, 2 * N> weight;
    std::array<int, 2 * N> parent;
    for (int i = 0; i < n; ++i)
        weight[i] = leaves[i].first;
    int leaf = 0, inner = n;
    for (int node = n; node < 2 * n - 1; ++node) {
        const auto take = [&] {
            return leaf < n && (inner >= node || weight[leaf] <= weight[inner]) ? leaf++ : inner++;
        };
        const int a = take(), b = take();
        weight[node] = weight[a] + weight[b];
        parent[a] = parent[b] = node;
    }
    std::array<int, 2 * N> depth;
    depth[2 * n - 2] = 0;
    std::array<int, N + 1> perLength{};
    int deepest = 0;
    for (int node = 2 * n - 3; node >= 0; --node) {
        depth[node] = depth[parent[node]] + 1;
        if (node < n) {
            ++perLength[depth[node]];
            deepest = std::max(deepest, depth[node]);
        }
    }
    // Two codes at the deepest length become one a bit shorter, and a shorter code
    // splits in two: the code stays complete.
    for (int length = deepest; length > limit; --length) {
        while (perLength[length] > 0) {
            int shorter = length - 2;
            while (perLength[shorter] == 0)
                --shorter;
            perLength[length] -= 2;
            perLength[length - 1] += 1;
            perLength[shorter + 1] += 2;
            perLength[shorter] -= 1;
        }
    }
    // The longest codes go to the rarest symbols.
    int next = 0;
    for (int length = std::min(deepest, limit); length >= 1; --length)
        for (int k = 0; k < perLength[length]; ++k)
            lengths[leaves[next++].second] = static_cast<uint8_t>(length);
}

// Canonical codes for the lengths, bit-reversed as deflate sends them.
template <size_t N>
void canonicalCodes(const std::array<uint8_t, N>& lengths, std::array<uint16_t, N>& codes) {
    std::array<uint16_t, 17> perLength{};
    for (uint8_t length : lengths)
        ++perLength[length];
    perLength[0] = 0;
    std::array<uint16_t, 17> next{};
    uint32_t code = 0;
    for (int length = 1; length <= 16; ++length) {
        code = (code + perLength[length - 1]) << 1;
        next[length] = static_cast<uint16_t>(code);
    }
    for (size_t s = 0; s < N; ++s) {
        const int length = lengths[s];
        if (length == 0)
            continue;
        uint32_t forward = next[length]++, reversed = 0;
        for (int i = 0; i < length; ++i, forward >>= 1)
            reversed = (reversed << 1) | (forward & 1);
        codes[s] = static_cast<uint16_t>(reversed);
    }
}

// A code length sequence in deflate's run-length form: (symbol, extra bits' value).
using LengthSymbols = std::array<std::pair<uint8_t, uint8_t>, kLiteralCodes + 2>;

int runLengthForm(const uint8_t* lengths, int n, LengthSymbols& out, int at) {
    for (int i = 0; i < n;) {
        const uint8_t value = lengths[i];
        int run = 1;
        while (i + run < n && lengths[i + run] == value)
            ++run;
        i += run;
        if (value == 0) {
            while (run >= 3) {
                const int take = std::min(run, 138);
                out[at++] = take >= 11 ? std::pair<uint8_t, uint8_t>{18, take - 11}
                                       : std::pair<uint8_t, uint8_t>{17, take - 3};
                run -= take;
            }
        } else {
            out[at++] = {value, 0};
            --run;
            while (run >= 3) {
                const int take = std::min(run, 6);
                out[at++] = {16, static_cast<uint8_t>(take - 3)};
                run -= take;
            }
        }
        while (run-- > 0)
            out[at++] = {value, 0};
    }
    return at;
}

constexpr std::array<uint8_t, kCodeLengthCodes> kCodeLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                    0, 0, 0, 0, 0, 0, 2, 3, 7};

// The codes of one block: Huffman's for its counts, or the fixed ones.
struct BlockCodes {
    std::array<uint8_t, kLiteralCodes> lengths{};
    std::array<uint16_t, kLiteralCodes> codes{};
    // Every match is at distance 1: distance code 0. Two distance codes of one bit make
    // the distance code complete, as every decoder accepts.
    static constexpr unsigned kDistanceBits = 1;

    // Bits of the block's symbols (without its header).
    uint64_t symbolBits(const std::array<uint32_t, kLiteralCodes>& counts,
                        unsigned distanceBits) const {
        uint64_t bits = 0;
        for (int s = 0; s < kLiteralCodes; ++s) {
            uint64_t per = lengths[s];
            if (s > kEndOfBlock)
                per += kLengthExtra[s - kEndOfBlock - 1] + distanceBits;
            bits += per * counts[s];
        }
        return bits;
    }
};

// The fixed code is defined on 288 symbols: the two that are never sent count in the
// canonical order of the 8-bit codes.
BlockCodes fixedCodes() {
    std::array<uint8_t, 288> lengths;
    for (size_t s = 0; s < lengths.size(); ++s)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::array<uint16_t, 288> codes{};
    canonicalCodes(lengths, codes);
    BlockCodes fixed;
    std::copy_n(lengths.begin(), kLiteralCodes, fixed.lengths.begin());
    std::copy_n(codes.begin(), kLiteralCodes, fixed.codes.begin());
    return fixed;
}

const BlockCodes& theFixedCodes() {
    static const BlockCodes fixed = fixedCodes();
    return fixed;
}

// A block's own codes and the header that sends them.
struct DynamicHeader {
    int literalCount = 0;     // HLIT + 257
    int codeLengthCount = 0;  // HCLEN + 4
    std::array<uint8_t, kCodeLengthCodes> codeLengthLengths{};
    std::array<uint16_t, kCodeLengthCodes> codeLengthCodes{};
    LengthSymbols sequence;
    int sequenceSize = 0;

    uint64_t bits() const {
        uint64_t total = 5 + 5 + 4 + 3 * static_cast<uint64_t>(codeLengthCount);
        for (int i = 0; i < sequenceSize; ++i)
            total += codeLengthLengths[sequence[i].first] + kCodeLengthExtra[sequence[i].first];
        return total;
    }

    void write(BitWriter& bits) const {
        bits.put(static_cast<uint32_t>(literalCount - 257), 5);
        bits.put(2 - 1, 5);  // two distance codes
        bits.put(static_cast<uint32_t>(codeLengthCount - 4), 4);
        for (int i = 0; i < codeLengthCount; ++i)
            bits.put(codeLengthLengths[kCodeLengthOrder[i]], 3);
        for (int i = 0; i < sequenceSize; ++i) {
            const auto [symbol, extra] = sequence[i];
            bits.put(codeLengthCodes[symbol], codeLengthLengths[symbol]);
            if (kCodeLengthExtra[symbol])
                bits.put(extra, kCodeLengthExtra[symbol]);
        }
    }
};

void makeDynamic(const std::array<uint32_t, kLiteralCodes>& counts, BlockCodes& codes,
                 DynamicHeader& header) {
    codeLengths(counts, 15, codes.lengths);
    canonicalCodes(codes.lengths, codes.codes);
    header.literalCount = kLiteralCodes;
    while (header.literalCount > 257 && codes.lengths[header.literalCount - 1] == 0)
        --header.literalCount;
    static constexpr uint8_t kDistanceLengths[2] = {1, 1};
    header.sequenceSize =
        runLengthForm(codes.lengths.data(), header.literalCount, header.sequence, 0);
    header.sequenceSize = runLengthForm(kDistanceLengths, 2, header.sequence, header.sequenceSize);
    std::array<uint32_t, kCodeLengthCodes> counts19{};
    for (int i = 0; i < header.sequenceSize; ++i)
        ++counts19[header.sequence[i].first];
    codeLengths(counts19, 7, header.codeLengthLengths);
    canonicalCodes(header.codeLengthLengths, header.codeLengthCodes);
    header.codeLengthCount = kCodeLengthCodes;
    while (header.codeLengthCount > 4 &&
           header.codeLengthLengths[kCodeLengthOrder[header.codeLengthCount - 1]] == 0)
        --header.codeLengthCount;
}

struct Emitter {
    BitWriter& bits;
    const BlockCodes& codes;
    unsigned distanceBits;
    void literal(uint8_t byte) { bits.put(codes.codes[byte], codes.lengths[byte]); }
    void run(int length) {
        const int code = kRunCode[length];
        const int symbol = kEndOfBlock + 1 + code;
        bits.put(codes.codes[symbol], codes.lengths[symbol]);
        if (kLengthExtra[code])
            bits.put(static_cast<uint32_t>(length - kLengthBase[code]), kLengthExtra[code]);
        bits.put(0, distanceBits);  // distance code 0: distance 1
    }
};

void writeStored(BitWriter& bits, const uint8_t* data, size_t size, bool final) {
    do {
        const size_t take = std::min(size, kStoredMax);
        size -= take;
        bits.put(final && size == 0 ? 1 : 0, 3);  // BFINAL, BTYPE 00
        bits.align();
        const uint8_t lengths[4] = {static_cast<uint8_t>(take), static_cast<uint8_t>(take >> 8),
                                    static_cast<uint8_t>(~take), static_cast<uint8_t>(~take >> 8)};
        bits.bytes(lengths, 4);
        bits.bytes(data, take);
        data += take;
    } while (size > 0);
}

// An upper bound on the bits of size bytes in stored blocks.
uint64_t storedBits(size_t size) {
    const uint64_t blocks = std::max<uint64_t>(1, (size + kStoredMax - 1) / kStoredMax);
    return blocks * (3 + 7 + 32) + 8 * static_cast<uint64_t>(size);
}

}  // namespace

size_t deflateRunsBound(size_t size) {
    // Each block costs at most its stored form, under 6 bytes for every 64 KiB or part (a
    // block holds kBlockSymbols bytes or more, but the last), then the flush and the
    // padding to a byte.
    return size + 6 * (size / kBlockSymbols + size / kStoredMax + 3) + 8;
}

size_t deflateRuns(const uint8_t* data, size_t size, bool last, uint8_t* out) {
    BitWriter bits(out);
    const BlockCodes& fixed = theFixedCodes();
    BlockCodes own;
    DynamicHeader header;
    size_t at = 0;
    // Blocks until the data ends; a finished stream has at least one.
    while (at < size || (last && at == 0)) {
        std::array<uint32_t, kLiteralCodes> counts{};
        const size_t end = parseBlock(data, at, size, Counter{counts});
        counts[kEndOfBlock] = 1;
        const bool final = last && end == size;
        makeDynamic(counts, own, header);
        const uint64_t dynamicBits =
            3 + header.bits() + own.symbolBits(counts, BlockCodes::kDistanceBits);
        const uint64_t fixedBits = 3 + fixed.symbolBits(counts, 5);
        if (storedBits(end - at) < std::min(dynamicBits, fixedBits)) {
            writeStored(bits, data + at, end - at, final);
        } else {
            const bool useFixed = fixedBits <= dynamicBits;
            bits.put((final ? 1u : 0u) | (useFixed ? 1u : 2u) << 1, 3);
            if (!useFixed)
                header.write(bits);
            const BlockCodes& codes = useFixed ? fixed : own;
            const unsigned distanceBits = useFixed ? 5 : BlockCodes::kDistanceBits;
            parseBlock(data, at, size, Emitter{bits, codes, distanceBits});
            bits.put(codes.codes[kEndOfBlock], codes.lengths[kEndOfBlock]);
        }
        at = end;
        if (size == 0)
            break;
    }
    if (!last)
        writeStored(bits, nullptr, 0, false);  // the empty stored block of a full flush
    bits.align();
    return bits.written();
}

}  // namespace kit::codecs
