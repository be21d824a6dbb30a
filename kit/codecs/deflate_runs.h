// A deflate encoder for rows with few repeats (photographs): its only matches are runs of
// one byte (distance 1), coded with Huffman codes made for each block. It keeps no window,
// hash or symbol buffer, so it touches no memory but its input and output: each block is
// parsed twice, once to count its symbols and once to write them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit::codecs {

// The most bytes deflateRuns writes for size bytes of input.
size_t deflateRunsBound(size_t size);

// Writes the raw deflate stream of data[0, size) to out, which has room for
// deflateRunsBound(size) bytes, and returns the bytes written. The stream is finished when
// last; otherwise it ends on a byte boundary after an empty stored block (as zlib's full
// flush does), so that another stream may follow it in the same zlib stream.
size_t deflateRuns(const uint8_t* data, size_t size, bool last, uint8_t* out);

}  // namespace kit::codecs
