// LZW decoding of a GIF frame whose minimum code size is 9 to 12. giflib refuses such
// frames (it stops as if the file ended); ImageMagick and browsers read them, so the
// decoder reads their data itself. Codes grow to 12 bits, or are 13 bits wide from the
// start for a minimum of 12, whose codes are then all literal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::codecs {

// Largest minimum code size read.
inline constexpr int kMaxGifCodeSize = 12;

class GifWideLzw {
public:
    // data[pos] is the first sub-block after the code size byte.
    GifWideLzw(const uint8_t* data, size_t size, size_t pos, int codeSize);

    // Fills count indexes. Values above 255 show the table's first colour, as ImageMagick
    // shows indexes beyond a colour table. False when the data ends first or is corrupt;
    // reason() then says which.
    bool line(uint8_t* out, size_t count);
    const std::string& reason() const { return reason_; }
    // Passes over the rest of the frame's sub-blocks; the position after its terminator
    // (the end of the data when it has none).
    size_t finish();

private:
    bool nextCode(uint32_t& code);
    bool readByte(uint8_t& byte);
    void reset();

    const uint8_t* data_;
    size_t size_;
    size_t pos_;
    size_t blockLeft_ = 0;
    bool terminated_ = false;  // the zero-length sub-block was read
    uint32_t bits_ = 0;
    int bitCount_ = 0;
    int minBits_;
    int width_ = 0;
    uint32_t clear_;
    uint32_t next_ = 0;
    int prev_ = -1;
    bool ended_ = false;  // the end code was read
    std::vector<uint16_t> prefix_, suffix_, first_;
    std::vector<uint16_t> pending_;  // decoded values not handed out yet, last first
    std::string reason_;
};

}  // namespace kit::codecs
