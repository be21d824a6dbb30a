// The Windows program and library codec (EXE, DLL, ICL, CPL, SCR, OCX, MUN; PE and NE):
// every image of every icon and cursor group is one page, in resource order, labelled
// with its group ("group 101", "cursor group 3"). An image is decoded by the icon codec's
// own image reader; a cursor's resource starts with its hot spot. Reading only.
#include "kit/codecs/codec_table.h"
#include "kit/codecs/codecs.h"
#include "kit/codecs/exe_resources.h"
#include "kit/codecs/ico.h"
#include "kit/codecs/png.h"
#include "kit/image_types.h"

namespace kit::codecs {

namespace {

constexpr size_t kHotSpotSize = 4;

struct Located {
    const IconGroup* group = nullptr;
    const GroupImage* image = nullptr;
    int pages = 0;
};

// Reads the groups and finds page `page` among their images; false with the error set.
bool locatePage(const uint8_t* data, size_t size, int page, std::vector<IconGroup>& groups,
                Located& found, std::string& error) {
    if (!readExeGroups(data, size, groups, error)) {
        error = "EXE: " + error;
        return false;
    }
    size_t pages = 0;
    for (const IconGroup& group : groups) {
        if (!found.image && page >= 0 && static_cast<size_t>(page) - pages < group.images.size()) {
            found.group = &group;
            found.image = &group.images[static_cast<size_t>(page) - pages];
        }
        pages += group.images.size();
    }
    found.pages = static_cast<int>(pages);
    if (pages == 0) {
        error = "EXE: the file holds no icons or cursors";
        return false;
    }
    if (!found.image) {
        error = "EXE: page " + std::to_string(page) + " does not exist (the file has " +
                std::to_string(pages) + (pages == 1 ? " page)" : " pages)");
        return false;
    }
    return true;
}

// The image's bytes after a cursor's hot spot.
const uint8_t* imageBytes(const Located& at, size_t& held) {
    const size_t skip = at.group->cursor ? kHotSpotSize : 0;
    held = at.image->size - skip;
    return at.image->data + skip;
}

std::optional<HotSpot> hotSpotOf(const Located& at) {
    if (!at.group->cursor)
        return std::nullopt;
    const uint8_t* p = at.image->data;
    return HotSpot{static_cast<uint16_t>(p[0] | (p[1] << 8)),
                   static_cast<uint16_t>(p[2] | (p[3] << 8))};
}

bool sniffExe(const uint8_t* data, size_t size) {
    return isExe(data, size);
}

bool decodeExe(const uint8_t* data, size_t size, int page, Image& out, std::string& error) {
    std::vector<IconGroup> groups;
    Located at;
    if (!locatePage(data, size, page, groups, at, error))
        return false;
    size_t held = 0;
    const uint8_t* block = imageBytes(at, held);
    if (!decodeIconImage(block, held, "EXE", page + 1, out, error))
        return false;
    out.setNumFrames(at.pages);
    if (const std::optional<HotSpot> spot = hotSpotOf(at))
        out.setHotSpot(*spot);
    out.setPageLabel(at.group->label());
    return true;
}

// Resources may lie anywhere in the file, so the probe wants it whole. A PNG image is
// told by its header; a bitmap (at most 255 pixels a side in practice) is decoded.
Probed probeExe(const uint8_t* data, size_t size, size_t fileSize, int page, PageInfo& out) {
    if (size < fileSize)
        return Probed::NeedWholeFile;
    std::vector<IconGroup> groups;
    Located at;
    std::string error;
    if (!locatePage(data, size, page, groups, at, error))
        return Probed::Unknown;
    size_t held = 0;
    const uint8_t* block = imageBytes(at, held);
    PageInfo info;
    if (isPng(block, held)) {
        static const Codec png = pngCodec();
        if (png.probe(block, held, held, 0, info) != Probed::Done)
            return Probed::Unknown;
    } else {
        Image image;
        if (!decodeIconImage(block, held, "EXE", page + 1, image, error))
            return Probed::Unknown;
        info = PageInfo::of(image);
    }
    info.numFrames = at.pages;
    info.hotSpot = hotSpotOf(at);
    info.label = at.group->label();
    out = info;
    return Probed::Done;
}

}  // namespace

Codec exeCodec() {
    return {IMAGE_TYPE_EXE, "EXE", sniffExe, decodeExe, nullptr, false, probeExe};
}

}  // namespace kit::codecs
