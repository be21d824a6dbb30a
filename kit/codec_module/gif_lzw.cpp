// LZW decoding of GIF frames with a minimum code size above 8.
#include "kit/codec_module/gif_lzw.h"

#include <algorithm>

namespace kit::codecs {

namespace {

constexpr uint32_t kTableSize = 4096;

}  // namespace

GifWideLzw::GifWideLzw(const uint8_t* data, size_t size, size_t pos, int codeSize)
    : data_(data),
      size_(size),
      pos_(pos),
      minBits_(codeSize),
      clear_(1u << codeSize),
      prefix_(kTableSize),
      suffix_(kTableSize),
      first_(kTableSize) {
    // Codes below clear_ stand for themselves. Higher entries are overwritten as they are defined,
    // so the prefix walk in line() ends on a literal.
    for (uint32_t i = 0; i < kTableSize; ++i)
        suffix_[i] = first_[i] = static_cast<uint16_t>(i);
    reset();
}

void GifWideLzw::reset() {
    // After a clear, codes are one bit wider than the minimum, and the first free code follows the
    // clear and end codes. prev_ of -1 forces the next code to be a literal and adds no entry.
    width_ = minBits_ + 1;
    next_ = clear_ + 2;
    prev_ = -1;
}

bool GifWideLzw::readByte(uint8_t& byte) {
    // Length bytes are consumed until a non-empty sub-block is found. After the zero-length
    // terminator, a further read fails as the frame ending, not the file.
    while (blockLeft_ == 0) {
        if (terminated_ || pos_ >= size_) {
            reason_ = terminated_ ? "the frame's data ends before its last pixel"
                                  : "the file is truncated";
            return false;
        }
        blockLeft_ = data_[pos_++];
        if (blockLeft_ == 0) {
            terminated_ = true;
        }
    }
    if (pos_ >= size_) {
        reason_ = "the file is truncated";
        return false;
    }
    byte = data_[pos_++];
    --blockLeft_;
    return true;
}

bool GifWideLzw::nextCode(uint32_t& code) {
    while (bitCount_ < width_) {
        uint8_t byte = 0;
        if (!readByte(byte))
            return false;
        // Bits are packed least significant first, and with widths up to 13 the buffer holds at
        // most 20 bits. For example, width 10 with 3 bits held reads two bytes, takes the low 10
        // of 19 bits and keeps 9.
        bits_ |= uint32_t{byte} << bitCount_;
        bitCount_ += 8;
    }
    code = bits_ & ((1u << width_) - 1);
    bits_ >>= width_;
    bitCount_ -= width_;
    return true;
}

bool GifWideLzw::line(uint8_t* out, size_t count) {
    size_t done = 0;
    while (done < count) {
        // pending_ holds a string last value first, so pop_back hands it out in order, and
        // leftovers carry into the next call.
        if (!pending_.empty()) {
            const uint16_t v = pending_.back();
            pending_.pop_back();
            out[done++] = v > 255 ? 0 : static_cast<uint8_t>(v);
            continue;
        }
        if (ended_) {
            reason_ = "the frame's data ends before its last pixel";
            return false;
        }
        uint32_t code = 0;
        if (!nextCode(code))
            return false;
        if (code == clear_) {
            reset();
            continue;
        }
        if (code == clear_ + 1) {
            ended_ = true;
            continue;
        }
        uint32_t string;  // the code whose string is output
        uint16_t head;    // that string's first value
        if (prev_ < 0) {
            if (code >= clear_) {
                reason_ = "the frame's data is corrupt (a code before any value)";
                return false;
            }
            string = code;
            head = static_cast<uint16_t>(code);
        } else if (code < next_ && code < kTableSize) {
            string = code;
            head = first_[code];
        } else if (code == next_ && next_ < kTableSize) {
            // The code being defined: the previous string and its own first value.
            pending_.push_back(first_[static_cast<uint32_t>(prev_)]);
            string = static_cast<uint32_t>(prev_);
            head = first_[string];
        } else {
            reason_ = "the frame's data is corrupt (code " + std::to_string(code) +
                      " is not defined yet)";
            return false;
        }
        // Walks the prefix chain from the string's last value back to its literal, pushing each
        // suffix.
        for (uint32_t c = string;; c = prefix_[c]) {
            pending_.push_back(suffix_[c]);
            if (c < clear_)
                break;
        }
        // The new entry is the previous string plus this string's first value. The width grows
        // when next_ reaches 1 << width_, up to 12 bits. For a minimum of 12, next_ starts at
        // 4098, so no entry is added.
        if (prev_ >= 0 && next_ < kTableSize) {
            prefix_[next_] = static_cast<uint16_t>(prev_);
            suffix_[next_] = head;
            first_[next_] = first_[static_cast<uint32_t>(prev_)];
            ++next_;
            if (next_ == (1u << width_) && width_ < 12)
                ++width_;
        }
        prev_ = static_cast<int>(code);
    }
    return true;
}

size_t GifWideLzw::finish() {
    // Skips the rest of the current sub-block, then whole sub-blocks by their counts until the
    // zero-length one, never going past size_.
    pos_ = std::min(size_, pos_ + blockLeft_);
    blockLeft_ = 0;
    while (!terminated_ && pos_ < size_) {
        const size_t n = data_[pos_++];
        if (n == 0)
            terminated_ = true;
        pos_ = std::min(size_, pos_ + n);
    }
    return pos_;
}

}  // namespace kit::codecs
