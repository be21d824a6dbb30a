// The test Photoshop writer (see psd_writer.h).
#include "support/psd_writer.h"

#include "kit/codecs/byte_io.h"

using kit::codecs::ByteWriter;

// Runs of 3 to 128 equal bytes become a byte 257 - run followed by the value; other bytes go out
// as literals led by count - 1, so {7,7,7,7,1,2} packs to FD 07 01 01 02.
std::vector<uint8_t> PackBits(const std::vector<uint8_t>& row) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < row.size()) {
        size_t run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        // Pairs stay inside literals, since a two-byte run saves nothing.
        if (run >= 3) {
            out.push_back(static_cast<uint8_t>(257 - run));  // -(run - 1) as a signed byte
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // A literal stretch up to the next run of three or 128 bytes.
        size_t end = i;
        while (end < row.size() && end - i < 128) {
            // The literal stops where three equal bytes begin, so the next pass can encode them as
            // a run.
            if (end + 2 < row.size() && row[end] == row[end + 1] && row[end] == row[end + 2])
                break;
            ++end;
        }
        if (end == i)
            end = i + 1;
        out.push_back(static_cast<uint8_t>(end - i - 1));
        out.insert(out.end(), row.begin() + static_cast<long>(i),
                   row.begin() + static_cast<long>(end));
        i = end;
    }
    return out;
}

namespace {

// One channel row as it is stored: depth 1 packs 8 pixels per byte, most significant bit first,
// zero-padded (width 10 gives 2 bytes, and x = 9 sets 0x40 in the second); depth 16 writes
// big-endian; any other depth writes one byte per sample.
std::vector<uint8_t> StoredRow(const PsdFixture& f, size_t channel, uint32_t y) {
    std::vector<uint8_t> row;
    const uint16_t* s = &f.samples[channel][static_cast<size_t>(y) * f.width];
    if (f.depth == 1) {
        row.assign((f.width + 7) / 8, 0);
        for (uint32_t x = 0; x < f.width; ++x)
            if (s[x])
                row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
    } else {
        for (uint32_t x = 0; x < f.width; ++x) {
            if (f.depth == 16)
                row.push_back(static_cast<uint8_t>(s[x] >> 8));
            row.push_back(static_cast<uint8_t>(s[x]));
        }
    }
    return row;
}

// PSB lengths take 8 bytes and PSD lengths 4, high word first.
void Length(ByteWriter& w, bool wide, uint64_t value) {
    if (wide)
        w.u32be(static_cast<uint32_t>(value >> 32));
    w.u32be(static_cast<uint32_t>(value));
}

}  // namespace

std::vector<uint8_t> WritePsd(const PsdFixture& f) {
    const bool wide = f.version == 2;
    std::vector<uint8_t> out;
    out.reserve(64);  // also keeps GCC 12 from a false overflow warning on the first insert
    ByteWriter w(out);
    w.bytes("8BPS", 4);
    w.u16be(static_cast<uint16_t>(f.version));
    // The 6 reserved header bytes.
    w.zeros(6);
    w.u16be(static_cast<uint16_t>(f.samples.size()));
    w.u32be(f.height);
    w.u32be(f.width);
    w.u16be(static_cast<uint16_t>(f.depth));
    w.u16be(static_cast<uint16_t>(f.mode));

    w.u32be(static_cast<uint32_t>(f.colorData.size()));
    w.bytes(f.colorData.data(), f.colorData.size());

    // Each resource: signature, id, an empty name padded to two bytes, length, data padded
    // to an even length.
    const size_t iccPadded = f.iccProfile.size() + f.iccProfile.size() % 2;
    // The resource section length: the transparent index resource takes 4+2+2+4+2 = 14 bytes, and
    // the ICC resource 12 plus its padded profile.
    w.u32be(static_cast<uint32_t>((f.transIndex >= 0 ? 14 : 0) +
                                  (f.iccProfile.empty() ? 0 : 12 + iccPadded)));
    if (f.transIndex >= 0) {
        w.bytes("8BIM", 4);
        w.u16be(1047);
        w.u16be(0);
        w.u32be(2);
        w.u16be(static_cast<uint16_t>(f.transIndex));
    }
    if (!f.iccProfile.empty()) {
        w.bytes("8BIM", 4);
        w.u16be(1039);
        w.u16be(0);
        w.u32be(static_cast<uint32_t>(f.iccProfile.size()));
        w.bytes(f.iccProfile.data(), f.iccProfile.size());
        // An odd-sized profile gets one zero byte so the section stays even.
        w.zeros(iccPadded - f.iccProfile.size());
    }

    if (f.transparency) {  // layer info holding only a negative layer count
        // The outer length covers the inner length field plus the 2-byte layer count, and a count
        // of -1 marks the first extra channel as merged transparency.
        Length(w, wide, (wide ? 8 : 4) + 2);
        Length(w, wide, 2);
        w.u16be(0xFFFF);
    } else {
        Length(w, wide, 0);
    }

    w.u16be(static_cast<uint16_t>(f.compression));
    // The byte counts of every row of every channel (2 bytes each in PSD, 4 in PSB) precede all
    // packed data, so all rows are packed first.
    if (f.compression == 1) {
        std::vector<std::vector<uint8_t>> packed;
        for (size_t c = 0; c < f.samples.size(); ++c)
            for (uint32_t y = 0; y < f.height; ++y)
                packed.push_back(PackBits(StoredRow(f, c, y)));
        for (const auto& row : packed) {
            if (wide)
                w.u32be(static_cast<uint32_t>(row.size()));
            else
                w.u16be(static_cast<uint16_t>(row.size()));
        }
        for (const auto& row : packed)
            w.bytes(row.data(), row.size());
    } else {
        // Any compression value other than 1 writes raw rows, channel by channel and top row
        // first.
        for (size_t c = 0; c < f.samples.size(); ++c)
            for (uint32_t y = 0; y < f.height; ++y) {
                const std::vector<uint8_t> row = StoredRow(f, c, y);
                w.bytes(row.data(), row.size());
            }
    }
    return out;
}
