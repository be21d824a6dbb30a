// libtiff client I/O over memory buffers, and capture of libtiff's messages.
#include "kit/codec_module/tiff_io.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kit::codecs {

namespace {

// Largest single allocation libtiff may make while reading one file.
constexpr tmsize_t kMaxLibtiffAlloc = tmsize_t{256} * 1024 * 1024;

using Stream = TiffHandle::Stream;

// The name libtiff gets for the memory stream.
constexpr const char* kStreamName = "memory";

// When writing, the size is the bytes written so far, so libtiff can read back what it has already
// written.
uint64_t streamSize(const Stream& s) {
    return s.writing ? s.written.size() : s.readSize;
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t count) {
    auto* s = static_cast<Stream*>(handle);
    const uint64_t size = streamSize(*s);
    // Reads at or past the end return 0 bytes rather than failing.
    if (count <= 0 || s->pos >= size)
        return 0;
    // Clamps to the bytes left: size 100, pos 90, count 32 copies 10.
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), size - s->pos);
    const uint8_t* base = s->writing ? s->written.data() : s->readData;
    std::memcpy(buffer, base + s->pos, n);
    s->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t count) {
    auto* s = static_cast<Stream*>(handle);
    // The caller's read buffer is never written to.
    if (!s->writing || count < 0)
        return -1;
    const uint64_t end = s->pos + static_cast<uint64_t>(count);
    // Caps the file just above 4 GiB, beyond what 32-bit offsets reach.
    if (end > (uint64_t{1} << 32) + 0x10000)
        return -1;  // classic TIFF cannot address more
    // Growing zero-fills any gap left by a seek past the end.
    if (end > s->written.size())
        s->written.resize(end);
    std::memcpy(s->written.data() + s->pos, buffer, static_cast<size_t>(count));
    s->pos = end;
    return count;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<Stream*>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = s->pos;
    else if (whence == SEEK_END)
        base = streamSize(*s);
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    // Offsets are unsigned; a relative move backwards arrives as a wrapped value.
    const uint64_t target = base + offset;
    // A backward move past the start wraps to a huge value and is refused: pos 10 with offset -20
    // gives 2^64-10.
    if (target > (uint64_t{1} << 40))
        return static_cast<toff_t>(-1);
    // Seeking past the end is allowed; a later write fills the gap.
    s->pos = target;
    return target;
}

// The buffer belongs to TiffHandle, so closing releases nothing.
int closeProc(thandle_t) {
    return 0;
}
toff_t sizeProc(thandle_t handle) {
    return streamSize(*static_cast<Stream*>(handle));
}
// Returning 0 refuses mapping, so all reads go through readProc.
int mapProc(thandle_t, void**, toff_t*) {
    return 0;
}
void unmapProc(thandle_t, void*, toff_t) {}

int errorHandler(TIFF*, void* userData, const char* module, const char* fmt, va_list ap) {
    auto* first = static_cast<std::string*>(userData);
    // Only the first error is kept; later ones are dropped.
    if (first->empty()) {
        char text[512];
        // Messages longer than 511 characters are cut short.
        std::vsnprintf(text, sizeof text, fmt, ap);
        *first = text;
        // libtiff names the file in its messages; ours has no name worth showing.
        for (size_t at; (at = first->find(kStreamName + std::string(": "))) != std::string::npos;)
            first->erase(at, std::strlen(kStreamName) + 2);
        // The module is prefixed only when the text lacks it and it is not the stream name.
        if (module && *module && first->find(module) == std::string::npos &&
            std::strcmp(module, kStreamName) != 0)
            *first = std::string(module) + ": " + *first;
        for (char& c : *first)
            if (c == '\n' || c == '\r')
                c = ' ';
    }
    return 1;  // handled: nothing reaches stderr
}

int warningHandler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

}  // namespace

// Closes a file that finish() did not take, which set tif_ to null.
TiffHandle::~TiffHandle() {
    if (tif_)
        TIFFClose(tif_);
    if (options_)
        TIFFOpenOptionsFree(options_);
}

bool TiffHandle::open(const char* mode) {
    options_ = TIFFOpenOptionsAlloc();
    if (!options_) {
        firstError_ = "out of memory";
        return false;
    }
    TIFFOpenOptionsSetMaxSingleMemAlloc(options_, kMaxLibtiffAlloc);
    // The handler writes into firstError_, so the handle must outlive the TIFF.
    TIFFOpenOptionsSetErrorHandlerExtR(options_, errorHandler, &firstError_);
    TIFFOpenOptionsSetWarningHandlerExtR(options_, warningHandler, nullptr);
    tif_ = TIFFClientOpenExt(kStreamName, mode, &stream_, readProc, writeProc, seekProc, closeProc,
                             sizeProc, mapProc, unmapProc, options_);
    return tif_ != nullptr;
}

bool TiffHandle::openForReading(const uint8_t* data, size_t size) {
    stream_.readData = data;
    stream_.readSize = size;
    return open("rm");
}

bool TiffHandle::openForWriting() {
    // Must be set before opening, because the callbacks check writing from the first call.
    stream_.writing = true;
    return open("wm");
}

bool TiffHandle::finish(std::vector<uint8_t>& out) {
    if (!tif_)
        return false;
    TIFF* tif = tif_;
    // tif_ is cleared first so the destructor cannot close it again.
    tif_ = nullptr;
    TIFFClose(tif);  // flushes the last directory
    // Errors raised while flushing on close fail the whole file, leaving out unchanged.
    if (!firstError_.empty())
        return false;
    out = std::move(stream_.written);
    return true;
}

std::string TiffHandle::error(const std::string& fallback) const {
    return "TIFF: " + (firstError_.empty() ? fallback : firstError_);
}

}  // namespace kit::codecs
