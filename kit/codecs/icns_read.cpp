// The Apple icon file (.icns) reader: every image entry is one page, in file order. PNG
// and JPEG 2000 payloads go through the kit's own codecs; the ARGB and 24-bit entries are
// run-length packed planes (a 24-bit entry takes its size's 8-bit mask entry as alpha);
// the old 1, 4 and 8-bit entries keep their indices, with Apple's palettes, and take the
// 1-bit mask of their size's mono entry as alpha, as the icon reader does with an AND
// mask. The other chunks (table of contents, version, name, the dark variant) and the
// mask entries are no pages.
#include <array>
#include <cstring>
#include <iterator>

#include "kit/codecs/codec_table.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/icns_rle.h"
#include "kit/codecs/png.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr size_t kChunkHeader = 8;

enum class Form {
    Mono,         // 1 bit a pixel, no mask
    MonoAndMask,  // 1 bit a pixel, then the 1-bit mask
    Indexed4,     // 4 bits a pixel, mask from the mono entry
    Indexed8,     // 8 bits a pixel, mask from the mono entry
    Rgb,          // packed red, green and blue planes, mask from the 8-bit mask entry
    Argb,         // "ARGB", then packed alpha, red, green and blue planes
    Encoded,      // PNG or JPEG 2000 only
    Mask,         // the 8-bit mask of a 24-bit entry
};

struct EntryType {
    char name[5];
    Form form;
    uint32_t width;
    uint32_t height;
    char mask[5];  // the entry that holds this one's mask
};

constexpr EntryType kEntryTypes[] = {
    {"ICON", Form::Mono, 32, 32, ""},         {"ICN#", Form::MonoAndMask, 32, 32, ""},
    {"icl4", Form::Indexed4, 32, 32, "ICN#"}, {"icl8", Form::Indexed8, 32, 32, "ICN#"},
    {"icm#", Form::MonoAndMask, 16, 12, ""},  {"icm4", Form::Indexed4, 16, 12, "icm#"},
    {"icm8", Form::Indexed8, 16, 12, "icm#"}, {"ics#", Form::MonoAndMask, 16, 16, ""},
    {"ics4", Form::Indexed4, 16, 16, "ics#"}, {"ics8", Form::Indexed8, 16, 16, "ics#"},
    {"ich#", Form::MonoAndMask, 48, 48, ""},  {"ich4", Form::Indexed4, 48, 48, "ich#"},
    {"ich8", Form::Indexed8, 48, 48, "ich#"}, {"is32", Form::Rgb, 16, 16, "s8mk"},
    {"il32", Form::Rgb, 32, 32, "l8mk"},      {"ih32", Form::Rgb, 48, 48, "h8mk"},
    {"it32", Form::Rgb, 128, 128, "t8mk"},    {"s8mk", Form::Mask, 16, 16, ""},
    {"l8mk", Form::Mask, 32, 32, ""},         {"h8mk", Form::Mask, 48, 48, ""},
    {"t8mk", Form::Mask, 128, 128, ""},       {"ic04", Form::Argb, 16, 16, ""},
    {"ic05", Form::Argb, 32, 32, ""},         {"icsb", Form::Argb, 18, 18, ""},
    {"icp4", Form::Rgb, 16, 16, ""},          {"icp5", Form::Rgb, 32, 32, ""},
    {"icp6", Form::Encoded, 48, 48, ""},      {"ic07", Form::Encoded, 128, 128, ""},
    {"ic08", Form::Encoded, 256, 256, ""},    {"ic09", Form::Encoded, 512, 512, ""},
    {"ic10", Form::Encoded, 1024, 1024, ""},  {"ic11", Form::Encoded, 32, 32, ""},
    {"ic12", Form::Encoded, 64, 64, ""},      {"ic13", Form::Encoded, 256, 256, ""},
    {"ic14", Form::Encoded, 512, 512, ""},    {"sb24", Form::Encoded, 24, 24, ""},
    {"SB24", Form::Encoded, 48, 48, ""},      {"icsB", Form::Encoded, 36, 36, ""},
};

const EntryType* findType(const uint8_t* name) {
    for (const EntryType& type : kEntryTypes)
        if (std::memcmp(type.name, name, 4) == 0)
            return &type;
    return nullptr;
}

struct Chunk {
    const uint8_t* name;
    const uint8_t* data;  // the payload, after the 8 header bytes
    size_t size;
};

enum class Payload { Png, Jpeg2000, Other };

struct Page {
    Chunk chunk;
    const EntryType* type;  // nullptr: an unknown chunk holding PNG or JPEG 2000
    Form form;
    Payload payload;
    const Chunk* mask;  // the chunk whose bytes give the alpha, if any
};

// The entry types whose chunks other entries take their masks from.
constexpr char kMaskTypes[][5] = {"ICN#", "icm#", "ics#", "ich#", "s8mk", "l8mk", "h8mk", "t8mk"};
constexpr size_t kMaskTypeCount = std::size(kMaskTypes);

// More pages than any icon file holds; the rest of a file past them is not read, so that
// a file of countless tiny chunks costs no more than one of this many.
constexpr size_t kMaxPages = 1024;

struct Layout {
    std::vector<Page> pages;
    std::array<Chunk, kMaskTypeCount> masks{};  // the first chunk of each mask type
    std::string warning;
};

enum class Walk { Done, Failed, NeedWholeFile };

Payload payloadOf(const uint8_t* data, size_t size) {
    if (isPng(data, size))
        return Payload::Png;
    for (int type : {IMAGE_TYPE_JP2, IMAGE_TYPE_JPC}) {
        const Codec* codec = findCodec(type);
        if (codec && codec->sniff && codec->sniff(data, size))
            return Payload::Jpeg2000;
    }
    return Payload::Other;
}

// The chunk's type as text: its four characters, or hexadecimal when they are not all
// printable.
std::string typeName(const uint8_t* name) {
    bool printable = true;
    for (int i = 0; i < 4; ++i)
        printable = printable && name[i] >= 0x20 && name[i] < 0x7F;
    if (printable)
        return std::string(reinterpret_cast<const char*>(name), 4);
    static const char kHex[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int i = 0; i < 4; ++i) {
        text += kHex[name[i] >> 4];
        text += kHex[name[i] & 15];
    }
    return text;
}

uint32_t u32be(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

size_t monoPlaneBytes(const EntryType& type) {
    return static_cast<size_t>(type.width) * type.height / 8;
}

// The bytes an old entry's pixels take.
size_t indexedBytes(const EntryType& type, Form form) {
    const size_t pixels = static_cast<size_t>(type.width) * type.height;
    switch (form) {
        case Form::Mono:
            return pixels / 8;
        case Form::MonoAndMask:
            return pixels / 8;  // the mask after them is optional
        case Form::Indexed4:
            return pixels / 2;
        default:
            return pixels;
    }
}

// The mask a page takes: the first chunk of its mask type that holds enough bytes.
const Chunk* maskOf(const Layout& layout, const Page& page) {
    if (!page.type || page.payload != Payload::Other)
        return nullptr;
    const EntryType& type = *page.type;
    const size_t pixels = static_cast<size_t>(type.width) * type.height;
    if (page.form == Form::MonoAndMask)
        return page.chunk.size >= 2 * monoPlaneBytes(type) ? &page.chunk : nullptr;
    if ((page.form != Form::Rgb && page.form != Form::Indexed4 && page.form != Form::Indexed8) ||
        type.mask[0] == 0)
        return nullptr;
    for (size_t i = 0; i < kMaskTypeCount; ++i) {
        const Chunk& chunk = layout.masks[i];
        if (!chunk.name || std::memcmp(kMaskTypes[i], type.mask, 4) != 0)
            continue;
        const bool mono = page.form != Form::Rgb;
        return chunk.size >= (mono ? 2 * monoPlaneBytes(type) : pixels) ? &chunk : nullptr;
    }
    return nullptr;
}

// Reads the chunk list of data[0, size). A chunk that runs past size asks for the whole
// file when size is only its head; in a whole file, damage ends the list, with a warning
// when entries came before it.
Walk walkChunks(const uint8_t* data, size_t size, size_t fileSize, Layout& layout,
                std::string& error) {
    if (size == 0) {
        error = "ICNS: the file is empty";
        return Walk::Failed;
    }
    if (size < kChunkHeader || std::memcmp(data, "icns", 4) != 0) {
        error = "ICNS: not an Apple icon file (no icns header)";
        return Walk::Failed;
    }
    std::string damage;
    size_t at = kChunkHeader;
    while (at < size && damage.empty()) {
        const size_t left = size - at;
        if (left < kChunkHeader) {
            if (size < fileSize)
                return Walk::NeedWholeFile;
            damage = "ICNS: the file ends inside a chunk header at byte " + std::to_string(at);
            break;
        }
        const uint8_t* name = data + at;
        const uint32_t length = u32be(data + at + 4);
        if (length < kChunkHeader) {
            damage = "ICNS: chunk " + typeName(name) + " at byte " + std::to_string(at) +
                     " states a length of " + std::to_string(length) +
                     ", less than its 8 header bytes";
            break;
        }
        if (length > left) {
            if (size < fileSize)
                return Walk::NeedWholeFile;
            damage = "ICNS: chunk " + typeName(name) + " at byte " + std::to_string(at) +
                     " states a length of " + std::to_string(length) + " but " +
                     std::to_string(left) + " bytes are left in the file";
            break;
        }
        const Chunk chunk{name, data + at + kChunkHeader, length - kChunkHeader};
        at += length;
        for (size_t i = 0; i < kMaskTypeCount; ++i)
            if (!layout.masks[i].name && std::memcmp(kMaskTypes[i], name, 4) == 0)
                layout.masks[i] = chunk;
        Page page{chunk, findType(name), Form::Encoded, payloadOf(chunk.data, chunk.size), nullptr};
        if (page.payload == Payload::Other) {
            if (!page.type || page.type->form == Form::Mask)
                continue;
            page.form = page.type->form;
            if ((page.form == Form::Argb || page.form == Form::Rgb) && chunk.size >= 4 &&
                std::memcmp(chunk.data, "ARGB", 4) == 0)
                page.form = Form::Argb;
        }
        if (layout.pages.size() == kMaxPages) {
            layout.warning = "ICNS: the file holds more than " + std::to_string(kMaxPages) +
                             " images; the first " + std::to_string(kMaxPages) + " are read";
            break;
        }
        layout.pages.push_back(page);
    }
    if (damage.empty() && layout.warning.empty() && size < fileSize)
        return Walk::NeedWholeFile;
    for (Page& page : layout.pages)
        page.mask = maskOf(layout, page);
    if (layout.pages.empty()) {
        error = damage.empty() ? "ICNS: the file holds no images" : damage;
        return Walk::Failed;
    }
    if (!damage.empty())
        layout.warning = damage + "; the entries before it are read";
    return Walk::Done;
}

// The page's label: the entry type, and the mask entry it takes from another chunk.
std::string labelOf(const Page& page) {
    std::string label = typeName(page.chunk.name);
    if (page.mask && page.mask != &page.chunk)
        label += " + " + typeName(page.mask->name);
    return label;
}

// Whether a 1-bit mask (a set bit is opaque) leaves any pixel clear.
bool anyClear(const uint8_t* mask, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        if (mask[i] != 0xFF)
            return true;
    return false;
}

const uint8_t* monoMask(const Page& page) {
    return page.mask->data + monoPlaneBytes(*page.type);
}

// Apple's 16-colour palette.
std::vector<RgbQuad> palette4() {
    static const uint32_t kColours[16] = {
        0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
        0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000,
    };
    std::vector<RgbQuad> palette;
    for (uint32_t c : kColours)
        palette.push_back(RgbQuad{static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                  static_cast<uint8_t>(c >> 16), 0});
    return palette;
}

// Apple's 256-colour palette: the 6x6x6 cube of 0x33 steps from white, without its
// black, then ramps of red, green, blue and grey over the values the cube leaves out
// (0xEE down to 0x11), then black.
std::vector<RgbQuad> palette8() {
    std::vector<RgbQuad> palette;
    for (int r = 5; r >= 0; --r)
        for (int g = 5; g >= 0; --g)
            for (int b = 5; b >= 0; --b)
                if (r + g + b > 0)
                    palette.push_back(RgbQuad{static_cast<uint8_t>(b * 0x33),
                                              static_cast<uint8_t>(g * 0x33),
                                              static_cast<uint8_t>(r * 0x33), 0});
    std::vector<uint8_t> ramp;
    for (int v = 0xEE; v > 0; v -= 0x11)
        if (v % 0x33 != 0)
            ramp.push_back(static_cast<uint8_t>(v));
    for (int channel = 0; channel < 4; ++channel) {
        for (uint8_t v : ramp) {
            RgbQuad c{};
            c.red = channel == 0 || channel == 3 ? v : 0;
            c.green = channel == 1 || channel == 3 ? v : 0;
            c.blue = channel == 2 || channel == 3 ? v : 0;
            palette.push_back(c);
        }
    }
    palette.push_back(RgbQuad{0, 0, 0, 0});
    return palette;
}

int depthOf(Form form) {
    switch (form) {
        case Form::Mono:
        case Form::MonoAndMask:
            return 1;
        case Form::Indexed4:
            return 4;
        case Form::Indexed8:
            return 8;
        default:
            return 24;
    }
}

std::string prefix(const Page& page) {
    return "ICNS: " + typeName(page.chunk.name) + ": ";
}

bool decodeIndexed(const Page& page, Image& out, std::string& error) {
    const EntryType& type = *page.type;
    const size_t needed = indexedBytes(type, page.form);
    if (page.chunk.size < needed) {
        error = prefix(page) + "the entry holds " + std::to_string(page.chunk.size) +
                " bytes of the " + std::to_string(needed) + " its pixels need";
        return false;
    }
    const int bpp = depthOf(page.form);
    if (!out.create(type.width, type.height, bpp)) {
        error = prefix(page) + out.lastError();
        return false;
    }
    if (bpp == 1)
        out.setPalette({RgbQuad{255, 255, 255, 0}, RgbQuad{0, 0, 0, 0}});
    else
        out.setPalette(bpp == 4 ? palette4() : palette8());
    // Rows are packed as the kit stores them, top row first.
    const size_t rowBytes = static_cast<size_t>(type.width) * static_cast<size_t>(bpp) / 8;
    for (uint32_t y = 0; y < type.height; ++y)
        std::memcpy(out.mutableRow(type.height - 1 - y), page.chunk.data + rowBytes * y, rowBytes);
    if (page.mask && anyClear(monoMask(page), monoPlaneBytes(type))) {
        if (!out.alphaCreate()) {
            error = prefix(page) + out.lastError();
            out.destroy();
            return false;
        }
        const uint8_t* mask = monoMask(page);
        for (uint32_t y = 0; y < type.height; ++y) {
            uint8_t* a = out.mutableAlphaRow(type.height - 1 - y);
            const uint8_t* m = mask + static_cast<size_t>(type.width / 8) * y;
            for (uint32_t x = 0; x < type.width; ++x)
                a[x] = (m[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        }
    }
    return true;
}

// The packed planes of a 24-bit or ARGB entry into a 24-bit image (alpha from the ARGB
// plane or the mask entry).
bool decodePlanes(const Page& page, Image& out, std::string& error) {
    const EntryType& type = *page.type;
    const size_t pixels = static_cast<size_t>(type.width) * type.height;
    const bool argb = page.form == Form::Argb;
    const size_t skip = argb || std::memcmp(type.name, "it32", 4) == 0 ? 4 : 0;
    if (page.chunk.size < skip) {
        error = prefix(page) + "the entry is too short";
        return false;
    }
    if (argb && std::memcmp(page.chunk.data, "ARGB", 4) != 0) {
        error = prefix(page) + "the entry holds neither ARGB, PNG nor JPEG 2000 data";
        return false;
    }
    const uint8_t* data = page.chunk.data + skip;
    const size_t size = page.chunk.size - skip;
    const size_t channels = argb ? 4 : 3;
    std::vector<uint8_t> planes(channels * pixels);
    if (!argb && size == 4 * pixels) {
        // Unpacked: four bytes a pixel, the first unused.
        for (size_t i = 0; i < pixels; ++i)
            for (size_t c = 0; c < 3; ++c)
                planes[c * pixels + i] = data[4 * i + 1 + c];
    } else {
        size_t used = 0;
        switch (unpackIcnsRle(data, size, planes.data(), planes.size(), used)) {
            case IcnsRleResult::Complete:
                break;
            case IcnsRleResult::Short:
                error = prefix(page) + "the packed pixels end before the picture is complete";
                return false;
            case IcnsRleResult::Overrun:
                error = prefix(page) + "the packed pixels run past the end of the picture";
                return false;
        }
    }
    if (!out.create(type.width, type.height, 24)) {
        error = prefix(page) + out.lastError();
        return false;
    }
    const uint8_t* red = planes.data() + (argb ? pixels : 0);
    const uint8_t* alpha = argb ? planes.data() : page.mask ? page.mask->data : nullptr;
    if (alpha && !out.alphaCreate()) {
        error = prefix(page) + out.lastError();
        out.destroy();
        return false;
    }
    for (uint32_t y = 0; y < type.height; ++y) {
        const size_t first = static_cast<size_t>(y) * type.width;
        uint8_t* p = out.mutableRow(type.height - 1 - y);
        for (uint32_t x = 0; x < type.width; ++x) {
            const size_t i = first + x;
            p[3 * x] = red[2 * pixels + i];
            p[3 * x + 1] = red[pixels + i];
            p[3 * x + 2] = red[i];
        }
        if (alpha)
            std::memcpy(out.mutableAlphaRow(type.height - 1 - y), alpha + first, type.width);
    }
    return true;
}

bool decodePage(const Page& page, Image& out, std::string& error) {
    if (page.payload == Payload::Png || page.payload == Payload::Jpeg2000) {
        const bool ok = page.payload == Payload::Png
                            ? decodePng(page.chunk.data, page.chunk.size, out, error)
                            : findCodec(IMAGE_TYPE_JP2)
                                  ->decode(page.chunk.data, page.chunk.size, 0, out, error);
        if (!ok)
            error = prefix(page) + error;
        return ok;
    }
    switch (page.form) {
        case Form::Encoded:
            error = prefix(page) + "the entry holds neither PNG nor JPEG 2000 data";
            return false;
        case Form::Rgb:
        case Form::Argb:
            return decodePlanes(page, out, error);
        default:
            return decodeIndexed(page, out, error);
    }
}

std::string pageMissing(int page, size_t count) {
    return "ICNS: page " + std::to_string(page) + " does not exist (the file has " +
           std::to_string(count) + (count == 1 ? " page)" : " pages)");
}

bool sniffIcns(const uint8_t* data, size_t size) {
    return size >= kChunkHeader && std::memcmp(data, "icns", 4) == 0;
}

bool decodeIcns(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    Layout layout;
    if (walkChunks(data, size, size, layout, error) != Walk::Done)
        return false;
    if (page < 0 || static_cast<size_t>(page) >= layout.pages.size()) {
        error = pageMissing(page, layout.pages.size());
        return false;
    }
    const Page& chosen = layout.pages[static_cast<size_t>(page)];
    if (!decodePage(chosen, out, error)) {
        out.destroy();
        return false;
    }
    out.setNumFrames(static_cast<int>(layout.pages.size()));
    out.setPageLabel(labelOf(chosen));
    if (!layout.warning.empty())
        out.setLastError(layout.warning);
    return true;
}

// Everything but the JPEG 2000 entries is told without decoding: the PNG header, or the
// entry type's size and depth and its mask.
Probed probeIcns(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    Layout layout;
    std::string error;
    const Walk walk = walkChunks(data, size, fileSize, layout, error);
    if (walk != Walk::Done)
        return walk == Walk::NeedWholeFile ? Probed::NeedWholeFile : Probed::Unknown;
    if (page < 0 || static_cast<size_t>(page) >= layout.pages.size())
        return Probed::Unknown;
    const Page& chosen = layout.pages[static_cast<size_t>(page)];
    if (chosen.payload == Payload::Png) {
        const Probed png =
            findCodec(IMAGE_TYPE_PNG)
                ->probe(chosen.chunk.data, chosen.chunk.size, chosen.chunk.size, 0, out);
        if (png != Probed::Done)
            return Probed::Unknown;
    } else if (chosen.payload == Payload::Jpeg2000 || chosen.form == Form::Encoded) {
        return Probed::Unknown;
    } else {
        const EntryType& type = *chosen.type;
        out.width = type.width;
        out.height = type.height;
        out.bpp = depthOf(chosen.form);
        out.transIndex = -1;
        if (chosen.form == Form::Rgb || chosen.form == Form::Argb) {
            out.alpha = chosen.form == Form::Argb || chosen.mask;
        } else {
            if (chosen.chunk.size < indexedBytes(type, chosen.form))
                return Probed::Unknown;
            out.alpha = chosen.mask && anyClear(monoMask(chosen), monoPlaneBytes(type));
        }
    }
    out.numFrames = static_cast<int>(layout.pages.size());
    out.label = labelOf(chosen);
    return Probed::Done;
}

}  // namespace

Codec icnsCodec() {
    return {IMAGE_TYPE_ICNS, "ICNS", sniffIcns, decodeIcns, nullptr, true, probeIcns};
}

}  // namespace kit::codecs
