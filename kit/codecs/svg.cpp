// The SVG codec: SVG and SVGZ files become one 32-bit page drawn at the drawing's own
// size by velmora-svg-draw (svg_process.h); SVGZ is unpacked here, bounded, so that
// librsvg only ever sees plain text of a known length.
#include "kit/codecs/svg.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "kit/codecs/codecs.h"
#include "kit/codecs/svg_process.h"
#include "kit/codecs/work_limits.h"
#include "kit/image_types.h"

namespace kit::codecs::svg {

namespace {

// This window bounds both the "<svg" search and how much recognition unpacks from SVGZ; a drawing
// whose "<svg" comes later than this is not recognised.
constexpr size_t kSniffWindow = 16 * 1024;

// Both recognition and svgText use this three-byte test to choose the unpacking path.
bool isGzip(const uint8_t* data, size_t size) {
    return size >= 3 && data[0] == 0x1F && data[1] == 0x8B && data[2] == 8;
}

// Unpacks a gzip stream's first member into out, at most limit bytes. With partial, a
// stream that ends or is cut short after some bytes counts as unpacked (for recognition).
// Returns an error text, empty on success.
std::string gunzip(const uint8_t* data, size_t size, size_t limit, bool partial, std::string& out) {
    z_stream zs{};
    // Adding 16 to MAX_WBITS asks zlib to read a gzip wrapper with the largest window.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        return "SVG: cannot start unpacking";
    // Once initialisation has succeeded, inflateEnd runs on every return.
    std::unique_ptr<z_stream, int (*)(z_stream*)> owner(&zs, inflateEnd);
    out.clear();
    const uint8_t* next = data;
    size_t left = size;
    char chunk[16384];
    for (;;) {
        // avail_in is a uInt, so at most 2^30 bytes go in per call and the rest follow on later
        // turns of the loop.
        const uInt feed = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
        zs.next_in = const_cast<Bytef*>(next);
        zs.avail_in = feed;
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        const int result = inflate(&zs, Z_NO_FLUSH);
        const size_t used = feed - zs.avail_in;
        next += used;
        left -= used;
        const size_t produced = sizeof chunk - zs.avail_out;
        // The limit is checked before appending; in partial mode the output is cut to exactly
        // limit bytes, so isSvgz never holds more than kSniffWindow.
        if (out.size() + produced > limit) {
            if (partial) {
                out.append(chunk, limit - out.size());
                return {};
            }
            return "SVG: the drawing unpacks to more than " + std::to_string(limit) + " bytes";
        }
        out.append(chunk, produced);
        // The function returns at the end of the first member, so any bytes after it are ignored.
        if (result == Z_STREAM_END)
            return {};
        if (result != Z_OK && result != Z_BUF_ERROR)
            return partial && !out.empty() ? std::string() : "SVG: the compressed data is damaged";
        // Z_BUF_ERROR with no input used and no output made means the input ran out mid-stream; a
        // Z_BUF_ERROR that made progress just loops again.
        if (result == Z_BUF_ERROR && used == 0 && produced == 0)
            return partial && !out.empty() ? std::string()
                                           : "SVG: the compressed file is cut short";
    }
}

bool startsAsSvg(std::string_view text) {
    size_t at = 0;
    // If the text starts with this exact three-byte sequence, it is skipped before the whitespace
    // check.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        at = 3;
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    // The first non-blank byte must be '<'; an empty or all-blank text fails here.
    if (at >= text.size() || text[at] != '<')
        return false;
    // The search starts at offset 0 rather than at, and it is case-sensitive: "<?xml ...?><svg"
    // passes, while "<SVG" does not.
    return text.substr(0, kSniffWindow).find("<svg") != std::string_view::npos;
}

bool measureText(const std::string& text, double& width, double& height, std::string& error) {
    return measureSvgDocument(reinterpret_cast<const uint8_t*>(text.data()), text.size(), width,
                              height, error);
}

}  // namespace

bool isSvgText(const uint8_t* data, size_t size) {
    return startsAsSvg(std::string_view(reinterpret_cast<const char*>(data), size));
}

bool isSvgz(const uint8_t* data, size_t size) {
    if (!isGzip(data, size))
        return false;
    std::string head;
    // Partial unpacking lets a truncated or damaged file still be recognised from whatever head it
    // yields.
    return gunzip(data, size, kSniffWindow, true, head).empty() && startsAsSvg(head);
}

bool isSvg(const uint8_t* data, size_t size) {
    return isSvgText(data, size) || isSvgz(data, size);
}

bool svgText(const uint8_t* data, size_t size, std::string& text, std::string& error) {
    if (size == 0) {
        error = "SVG: the file is empty";
        return false;
    }
    if (isGzip(data, size)) {
        // This call is not partial: the whole first member must unpack within kMaxTextBytes, or
        // decoding fails with gunzip's text.
        error = gunzip(data, size, kMaxTextBytes, false, text);
        if (!error.empty())
            return false;
    } else {
        if (size > kMaxTextBytes) {
            error = "SVG: the drawing is larger than " + std::to_string(kMaxTextBytes) + " bytes";
            return false;
        }
        text.assign(reinterpret_cast<const char*>(data), size);
    }
    // librsvg would unpack a second layer of gzip itself, without a bound.
    if (!startsAsSvg(text)) {
        error = "SVG: not an SVG drawing";
        return false;
    }
    return true;
}

void fitOwnSize(double width, double height, uint32_t& outWidth, uint32_t& outHeight) {
    double scale = 1;
    // When the area passes the bound, both sides shrink by the same factor; a drawing with four
    // times the bound in area is scaled by 0.5.
    if (width * height > double(kMaxOwnSizePixels))
        scale = std::sqrt(double(kMaxOwnSizePixels) / (width * height));
    // The longer side is then held to kMaxDrawSide, and the smaller of the two factors wins.
    scale = std::min(scale, double(kMaxDrawSide) / std::max(width, height));
    const auto side = [scale](double length) {
        // Each side is rounded to nearest and kept within 1..kMaxDrawSide, so a 0.3-unit side
        // still gives one pixel.
        return static_cast<uint32_t>(
            std::clamp(std::floor(length * scale + 0.5), 1.0, double(kMaxDrawSide)));
    };
    outWidth = side(width);
    outHeight = side(height);
    // Rounding both sides up may pass the pixel bound by a row or a column.
    while (uint64_t{outWidth} * outHeight > kMaxOwnSizePixels)
        (outWidth >= outHeight ? outWidth : outHeight) -= 1;
}

bool measure(const uint8_t* data, size_t size, uint32_t& width, uint32_t& height,
             std::string& error) {
    std::string text;
    double ownWidth = 0;
    double ownHeight = 0;
    if (!svgText(data, size, text, error) || !measureText(text, ownWidth, ownHeight, error))
        return false;
    fitOwnSize(ownWidth, ownHeight, width, height);
    return true;
}

namespace {

// Draws at each size into the image the same position of outs points to.
bool drawAll(double seconds, const uint8_t* data, size_t size, const std::vector<DrawSize>& sizes,
             Image* const* outs, std::string& error) {
    // Every target is emptied first, so after any failure below none of them keeps an earlier
    // image.
    for (size_t i = 0; i < sizes.size(); ++i)
        outs[i]->destroy();
    std::vector<uint32_t> widths;
    std::vector<uint32_t> heights;
    for (const DrawSize& at : sizes) {
        // All sizes are checked before the text is read, so one bad size fails the whole call
        // without any drawing.
        if (!checkExtent(at.width, at.height, "SVG", error))
            return false;
        if (at.width > kMaxDrawSide || at.height > kMaxDrawSide) {
            error = "SVG: cannot draw at " + std::to_string(at.width) + "x" +
                    std::to_string(at.height) + ": at most " + std::to_string(kMaxDrawSide) +
                    " pixels a side";
            return false;
        }
        widths.push_back(at.width);
        heights.push_back(at.height);
    }
    // With no sizes the call succeeds without reading the text.
    if (sizes.empty())
        return true;
    std::string text;
    if (!svgText(data, size, text, error))
        return false;
    std::vector<uint8_t*> drawn;
    // renderSvgDocument gets every size at once; drawn is then read at position i for size i, as
    // width x height x 4 bytes.
    if (!renderSvgDocument(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                           widths.data(), heights.data(), sizes.size(), seconds, drawn, error))
        return false;
    // Each returned buffer is released with std::free when owned goes out of scope, on the failure
    // return below as well as on success.
    std::vector<std::unique_ptr<uint8_t, void (*)(void*)>> owned;
    for (uint8_t* pixels : drawn)
        owned.emplace_back(pixels, std::free);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const uint32_t width = sizes[i].width;
        const uint32_t height = sizes[i].height;
        Image& out = *outs[i];
        if (!out.createForOverwrite(width, height, 24, IMAGE_TYPE_SVG) || !out.alphaCreate()) {
            error = "SVG: " + out.lastError();
            // Only the images made so far are destroyed; the later ones were already emptied at
            // the start.
            for (size_t k = 0; k <= i; ++k)
                outs[k]->destroy();
            return false;
        }
        // These bytes run from the pixels up to the stride and are zeroed in each row, because the
        // image was made for overwriting.
        const size_t padding = out.stride() - size_t{width} * 3;
        for (uint32_t j = 0; j < height; ++j) {
            const uint8_t* src = drawn[i] + size_t{j} * width * 4;
            const uint32_t y = height - 1 - j;  // kit rows count from the bottom
            uint8_t* row = out.mutableRow(y);
            uint8_t* alpha = out.mutableAlphaRow(y);
            for (uint32_t x = 0; x < width; ++x) {
                // The first three bytes of each four-byte source pixel are copied unchanged and in
                // order; the fourth goes to the alpha plane.
                std::memcpy(row + 3 * x, src + 4 * x, 3);
                alpha[x] = src[4 * x + 3];
            }
            std::memset(row + size_t{width} * 3, 0, padding);
        }
    }
    return true;
}

}  // namespace

bool draw(const uint8_t* data, size_t size, uint32_t width, uint32_t height, Image& out,
          std::string& error) {
    return drawWithin(kDrawSeconds, data, size, width, height, out, error);
}

bool drawWithin(double seconds, const uint8_t* data, size_t size, uint32_t width, uint32_t height,
                Image& out, std::string& error) {
    // A one-element array lets the single-image call share drawAll with drawSizes.
    Image* outs[] = {&out};
    return drawAll(seconds, data, size, {{width, height}}, outs, error);
}

bool drawSizes(const uint8_t* data, size_t size, const std::vector<DrawSize>& sizes,
               std::vector<Image>& outs, std::string& error, double seconds) {
    outs.clear();
    // There is one image per size in the same order, so outs[i] answers sizes[i].
    outs.resize(sizes.size());
    std::vector<Image*> pointers;
    for (Image& out : outs)
        pointers.push_back(&out);
    if (drawAll(seconds, data, size, sizes, pointers.data(), error))
        return true;
    // On failure the vector is left empty rather than holding destroyed images.
    outs.clear();
    return false;
}

}  // namespace kit::codecs::svg

namespace kit::codecs {

namespace {

bool pageZero(int page, std::string& error) {
    // Only page 0 exists; any other number, negative ones included, fails with a text.
    if (page == 0)
        return true;
    error = "SVG: page " + std::to_string(page) + " does not exist; the file has 1 page";
    return false;
}

bool decodeSvg(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    uint32_t width = 0;
    uint32_t height = 0;
    // Measuring and drawing each go through svgText, so the file is read and checked twice.
    if (!pageZero(page, error) || !svg::measure(data, size, width, height, error) ||
        !svg::draw(data, size, width, height, out, error))
        return false;
    // Every decoded SVG page gets a resolution of 96 dots per inch.
    out.setXDpi(96);
    out.setYDpi(96);
    out.setNumFrames(1);
    return true;
}

// Reading the size takes parsing the whole document, but no drawing.
Probed probeSvg(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    // A prefix is never enough, because the size comes from parsing the whole document.
    if (size < fileSize)
        return Probed::NeedWholeFile;
    std::string error;
    uint32_t width = 0;
    uint32_t height = 0;
    // Any measuring failure is reported only as Unknown, and its error text is dropped.
    if (page != 0 || !svg::measure(data, size, width, height, error))
        return Probed::Unknown;
    out.width = width;
    out.height = height;
    out.bpp = 24;
    // Alpha is always reported as present, because drawAll adds an alpha plane to every image it
    // makes.
    out.alpha = true;
    out.transIndex = -1;
    out.numFrames = 1;
    return Probed::Done;
}

}  // namespace

Codec svgCodec() {
    return {IMAGE_TYPE_SVG, "SVG", svg::isSvg, decodeSvg, nullptr, false, probeSvg};
}

}  // namespace kit::codecs
