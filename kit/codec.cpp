// Dispatch of load, save and recognition to the codec table.
#include "kit/codec.h"

#include <memory>
#include <new>

#include "kit/codecs/codec_table.h"
#include "kit/file_io.h"
#include "kit/file_name.h"
#include "kit/image_types.h"

namespace kit {

namespace {

std::string extensionOf(const std::string& path) {
    const std::string_view name = kit::fileNamePart(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

// One decoder run; exceptions from a decoder (an allocation failure) become errors.
bool runDecoder(const codecs::Codec& codec, const uint8_t* data, size_t size, int page, Image& out,
                std::string& error) {
    if (!codec.decode) {
        error = std::string("cannot read ") + codec.name + " files";
        return false;
    }
    try {
        Image fresh;
        if (!codec.decode(data, size, page, fresh, error))
            return false;
        if (!fresh.isValid()) {
            error = std::string(codec.name) + ": no picture decoded";
            return false;
        }
        fresh.setType(codec.type);
        fresh.setFrame(page);
        out = std::move(fresh);
        return true;
    } catch (const std::bad_alloc&) {
        error = std::string(codec.name) + ": out of memory";
        return false;
    }
}

// The bytes a probe reads first: enough for the headers of every format but those
// whose directories may lie anywhere in the file.
constexpr size_t kProbeHeadSize = 64 * 1024;

// The codec whose probe may answer for these bytes: the given type's, unless its sniffer
// disowns the bytes that another format's recognises (load() would then fall back to
// that format after the given one failed); the recognised one when the type is unknown.
const codecs::Codec* probingCodec(const uint8_t* head, size_t size, int type) {
    const codecs::Codec* given = codecs::findCodec(type);
    const int detected = detectType(head, size);
    if (!given)
        return codecs::findCodec(detected);
    if (given->sniff && !given->sniff(head, size) && detected != IMAGE_TYPE_UNKNOWN &&
        detected != type)
        return nullptr;
    return given;
}

// Runs the probe on the head of the file, and once more on the whole file when it asks
// for it (wholeFile gives it, or nullptr); true when it answered.
template <typename WholeFile>
bool runProbe(const uint8_t* head, size_t headSize, size_t fileSize, int type, int page,
              WholeFile wholeFile, PageInfo& info) {
    const codecs::Codec* codec = probingCodec(head, headSize, type);
    if (!codec || !codec->probe || page < 0)
        return false;
    PageInfo found;
    codecs::Probed result = codec->probe(head, headSize, fileSize, page, found);
    if (result == codecs::Probed::NeedWholeFile && headSize < fileSize) {
        const BulkBytes* whole = wholeFile();
        if (!whole)
            return false;
        found = PageInfo{};
        result = codec->probe(whole->data(), whole->size(), whole->size(), page, found);
    }
    if (result != codecs::Probed::Done)
        return false;
    found.type = codec->type;
    found.frame = page;
    info = found;
    return true;
}

}  // namespace

bool probe(PageInfo& info, const uint8_t* data, size_t size, int type, int page,
           std::string& error) {
    const auto noWholeFile = [] { return nullptr; };
    try {
        if (runProbe(data, size, size, type, page, noWholeFile, info))
            return true;
    } catch (const std::bad_alloc&) {
        // A probe short of memory leaves the answer to the decoder, which says so.
    }
    Image image;
    if (!decode(image, data, size, type, page)) {
        error = image.lastError();
        return false;
    }
    info = PageInfo::of(image);
    return true;
}

bool probe(PageInfo& info, const std::string& path, int type, int page, std::string& error) {
    try {
        std::vector<uint8_t> head;
        size_t fileSize = 0;
        std::string readError;
        std::shared_ptr<const BulkBytes> whole;
        const auto wholeFile = [&]() -> const BulkBytes* {
            return readFileKept(path, kMaxFileSize, whole, readError) ? whole.get() : nullptr;
        };
        if (readFileHead(path, kMaxFileSize, kProbeHeadSize, head, fileSize, readError) &&
            runProbe(head.data(), head.size(), fileSize, type, page, wholeFile, info))
            return true;
    } catch (const std::bad_alloc&) {
        // As above: the decoder tells.
    }
    // Unreadable files and pages the header does not describe: load() says how it goes.
    Image image;
    if (!load(image, path, type, page)) {
        error = image.lastError();
        return false;
    }
    info = PageInfo::of(image);
    return true;
}

int detectType(const uint8_t* data, size_t size) {
    for (const codecs::Codec& codec : codecs::allCodecs())
        if (codec.sniff && codec.sniff(data, size))
            return codec.type;
    return IMAGE_TYPE_UNKNOWN;
}

bool decode(Image& image, const uint8_t* data, size_t size, int type, int page) {
    std::string error;
    if (page < 0) {
        image.destroy();
        image.setLastError("page " + std::to_string(page) + " does not exist");
        return false;
    }
    const codecs::Codec* given = codecs::findCodec(type);
    if (given && runDecoder(*given, data, size, page, image, error))
        return true;

    // The extension may lie: try once more with the format the content shows.
    const int detected = detectType(data, size);
    if (detected != IMAGE_TYPE_UNKNOWN && detected != type) {
        std::string secondError;
        if (runDecoder(*codecs::findCodec(detected), data, size, page, image, secondError))
            return true;
        if (!given)
            error = secondError;
    }
    if (error.empty())
        error = size == 0 ? "the file is empty" : "unrecognised image format";
    image.destroy();
    image.setLastError(error);
    return false;
}

bool load(Image& image, const std::string& path, int type, int page) {
    // Pages of one file are loaded one call each: the file is read once while it is unchanged.
    std::shared_ptr<const BulkBytes> bytes;
    std::string error;
    if (!readFileKept(path, kMaxFileSize, bytes, error)) {
        image.destroy();
        image.setLastError(error);
        return false;
    }
    return decode(image, bytes->data(), bytes->size(), type, page);
}

bool encode(const std::vector<const Image*>& pages, int type, const std::string& extension,
            std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    const codecs::Codec* codec = codecs::findCodec(type);
    if (!codec || !codec->encode) {
        error = std::string("writing ") + (codec ? codec->name : "this format") +
                " files is not supported";
        return false;
    }
    if (pages.empty()) {
        error = "no image to write";
        return false;
    }
    if (pages.size() > 1 && !codec->multiPage) {
        error = std::string(codec->name) + " files hold one image only";
        return false;
    }
    for (const Image* page : pages) {
        if (!page || !page->isValid()) {
            error = "an image to write holds no pixels";
            return false;
        }
    }
    try {
        return codec->encode(pages, extension, out, error);
    } catch (const std::bad_alloc&) {
        error = std::string(codec->name) + ": out of memory";
        return false;
    }
}

bool saveMultiPage(const std::vector<const Image*>& pages, const std::string& path, int type,
                   std::string& error) {
    std::vector<uint8_t> bytes;
    if (!encode(pages, type, extensionOf(path), bytes, error))
        return false;
    return writeFileAtomic(path, bytes.data(), bytes.size(), error);
}

bool save(Image& image, const std::string& path, int type) {
    std::string error;
    if (saveMultiPage({&image}, path, type, error))
        return true;
    image.setLastError(error);
    return false;
}

const char* formatName(int type) {
    const codecs::Codec* codec = codecs::findCodec(type);
    return codec ? codec->name : "unknown";
}

bool canEncode(int type) {
    const codecs::Codec* codec = codecs::findCodec(type);
    return codec && codec->encode;
}

}  // namespace kit
