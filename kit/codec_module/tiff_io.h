// libtiff over bytes in memory: client I/O for reading and writing, with libtiff's
// warnings silenced and its first error kept as text.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit::codecs {

class TiffHandle {
public:
    TiffHandle() = default;
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    // Opens the bytes for reading; false with error() set when libtiff refuses them.
    bool openForReading(const uint8_t* data, size_t size);
    // Opens an empty buffer for writing; take the bytes with finish().
    bool openForWriting();
    // Closes a file opened for writing (flushing it) and moves its bytes to out.
    bool finish(std::vector<uint8_t>& out);

    TIFF* tif() const { return tif_; }
    // libtiff's first error message as one line, or the fallback when there was none.
    std::string error(const std::string& fallback) const;

    // Stream state, used by the client I/O callbacks.
    struct Stream {
        const uint8_t* readData = nullptr;  // reading: the caller's bytes
        size_t readSize = 0;
        std::vector<uint8_t> written;  // writing: the file so far
        bool writing = false;
        uint64_t pos = 0;
    };

private:
    bool open(const char* mode);

    TIFF* tif_ = nullptr;
    TIFFOpenOptions* options_ = nullptr;
    Stream stream_;
    std::string firstError_;
};

}  // namespace kit::codecs
