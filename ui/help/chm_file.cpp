// Reading a compiled help file through chmlib, and the layouts of its system objects.
#include "ui/help/chm_file.h"

#include <chm_lib.h>
#include <strings.h>

#include <algorithm>

namespace {

// Reads a little-endian 32-bit value; for example, bytes 01 02 00 00 give 513. A read past the end
// gives 0, so a truncated object yields zero fields instead of an error.
uint32_t Dword(const std::string& bytes, size_t offset) {
    if (offset + 4 > bytes.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads a little-endian 16-bit value. A read past the end gives 0, as Dword does.
uint16_t Word(const std::string& bytes, size_t offset) {
    if (offset + 2 > bytes.size())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return uint16_t(p[0] | p[1] << 8);
}

// A #SYSTEM entry's text (zero-terminated within its length).
std::string EntryText(const std::string& bytes, size_t offset, size_t length) {
    // The length includes the terminator, and the text is cut at the first zero byte. The caller
    // has already checked that offset + length fits, so substr cannot throw here.
    std::string text = bytes.substr(offset, length);
    return text.substr(0, text.find('\0'));
}

// chmlib callback. The context is the vector given to chm_enumerate, and returning CONTINUE keeps
// the walk going to the last object.
int EnumerateObject(chmFile*, chmUnitInfo* info, void* context) {
    static_cast<std::vector<std::string>*>(context)->push_back(info->path);
    return CHM_ENUMERATOR_CONTINUE;
}

// Offsets of a #WINDOWS entry (the layout of the help viewer's window-type record).
constexpr size_t kWinName = 0x08, kWinProperties = 0x10, kWinTitle = 0x14, kWinRect = 0x20;
constexpr size_t kWinNavigationWidth = 0x4C;
constexpr size_t kWinToc = 0x60, kWinIndex = 0x64, kWinDefault = 0x68, kWinHome = 0x6C;
// The buttons dword is the last field read, so an entry must be at least this long for every field
// read to stay inside it.
constexpr size_t kWinButtons = 0x70, kWinMinimumSize = 0x70 + 4;

}  // namespace

std::string ChmObjectPath(const std::string& name) {
    // For example, "a.htm" becomes "/a.htm", and "/a.htm" is returned unchanged.
    return !name.empty() && name[0] == '/' ? name : "/" + name;
}

std::string ChmTopicPath(const std::string& topic) {
    // For example, "a.htm#x" becomes "/a.htm". Without a '#', find returns npos and the whole
    // topic is kept.
    return ChmObjectPath(topic.substr(0, topic.find('#')));
}

std::string ChmStringAt(const std::string& strings, uint32_t offset) {
    if (offset >= strings.size())
        return {};
    // c_str() reads up to the next zero byte. A string left unterminated at the block's end stops
    // at std::string's own terminator.
    return std::string(strings.c_str() + offset);
}

CChmFile::~CChmFile() {
    Close();
}

bool CChmFile::Open(const std::string& path) {
    // Closes first, so the old handle is released and Path cleared even when the new open fails.
    Close();
    m_pFile = chm_open(path.c_str());
    if (m_pFile)
        m_strPath = path;
    return m_pFile != nullptr;
}

void CChmFile::Close() {
    if (m_pFile)
        chm_close(m_pFile);
    m_pFile = nullptr;
    m_strPath.clear();
}

bool CChmFile::Exists(const std::string& object) const {
    chmUnitInfo info{};
    return m_pFile &&
           chm_resolve_object(m_pFile, ChmObjectPath(object).c_str(), &info) == CHM_RESOLVE_SUCCESS;
}

std::optional<std::string> CChmFile::Read(const std::string& object) const {
    chmUnitInfo info{};
    if (!m_pFile ||
        chm_resolve_object(m_pFile, ChmObjectPath(object).c_str(), &info) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // The buffer is sized to the object's length. A zero-length object returns an empty string
    // without a retrieve, so "exists but empty" stays distinct from nullopt.
    std::string bytes(static_cast<size_t>(info.length), '\0');
    if (info.length == 0)
        return bytes;
    const LONGINT64 read = chm_retrieve_object(
        m_pFile, &info, reinterpret_cast<unsigned char*>(bytes.data()), 0, info.length);
    // A short read counts as failure; no partial object is returned.
    if (read != static_cast<LONGINT64>(info.length))
        return std::nullopt;
    return bytes;
}

std::vector<std::string> CChmFile::Objects() const {
    std::vector<std::string> paths;
    if (m_pFile)
        chm_enumerate(m_pFile, CHM_ENUMERATE_ALL, EnumerateObject, &paths);
    return paths;
}

std::map<uint32_t, std::string> CChmFile::ContextMap() const {
    std::map<uint32_t, std::string> map;
    const std::optional<std::string> ivb = Read("/#IVB");
    const std::optional<std::string> strings = Read("/#STRINGS");
    if (!ivb || !strings)
        return map;
    // A byte count, then pairs of context id and #STRINGS offset.
    const size_t end = std::min<size_t>(ivb->size(), 4 + size_t(Dword(*ivb, 0)));
    // A trailing partial pair is dropped. If a context id repeats, the later pair overwrites the
    // earlier one.
    for (size_t offset = 4; offset + 8 <= end; offset += 8)
        map[Dword(*ivb, offset)] = ChmStringAt(*strings, Dword(*ivb, offset + 4));
    return map;
}

std::vector<ChmWindowType> CChmFile::WindowTypes() const {
    std::vector<ChmWindowType> types;
    const std::optional<std::string> windows = Read("/#WINDOWS");
    const std::optional<std::string> strings = Read("/#STRINGS");
    if (!windows || !strings)
        return types;
    // A count and an entry size, then the entries.
    const uint32_t count = Dword(*windows, 0);
    const uint32_t size = Dword(*windows, 4);
    // If the entry size is too small, the fields would lie outside each entry, so no types are
    // returned.
    if (size < kWinMinimumSize)
        return types;
    // Stops at the count or at the first entry that does not fit whole. For example, a count of 3,
    // size 196 and a 400-byte object: entry 1 ends at 400 and fits, entry 2 would end at 596, so
    // two types are returned.
    for (uint32_t i = 0; i < count && 8 + size_t(i + 1) * size <= windows->size(); ++i) {
        const size_t base = 8 + size_t(i) * size;
        // String fields hold offsets into #STRINGS. An offset out of range gives an empty string.
        const auto text = [&](size_t field) {
            return ChmStringAt(*strings, Dword(*windows, base + field));
        };
        ChmWindowType type;
        type.name = text(kWinName);
        type.title = text(kWinTitle);
        type.tocFile = text(kWinToc);
        type.indexFile = text(kWinIndex);
        type.defaultFile = text(kWinDefault);
        type.homeFile = text(kWinHome);
        type.properties = Dword(*windows, base + kWinProperties);
        type.buttons = Dword(*windows, base + kWinButtons);
        // The cast to int keeps negative coordinates.
        type.left = static_cast<int>(Dword(*windows, base + kWinRect));
        type.top = static_cast<int>(Dword(*windows, base + kWinRect + 4));
        type.right = static_cast<int>(Dword(*windows, base + kWinRect + 8));
        type.bottom = static_cast<int>(Dword(*windows, base + kWinRect + 12));
        type.navigationWidth = static_cast<int>(Dword(*windows, base + kWinNavigationWidth));
        types.push_back(type);
    }
    return types;
}

std::optional<ChmWindowType> CChmFile::WindowType(const std::string& name) const {
    // Rereads every window type on each call and returns the first whose name matches without
    // regard to case.
    for (const ChmWindowType& type : WindowTypes())
        if (strcasecmp(type.name.c_str(), name.c_str()) == 0)
            return type;
    return std::nullopt;
}

ChmSystem CChmFile::System() const {
    ChmSystem system;
    const std::optional<std::string> bytes = Read("/#SYSTEM");
    if (!bytes)
        return system;
    // A version, then entries of a code, a length and the data.
    for (size_t offset = 4; offset + 4 <= bytes->size();) {
        const uint16_t code = Word(*bytes, offset);
        const uint16_t length = Word(*bytes, offset + 2);
        offset += 4;
        // An entry running past the end stops the parse, and the fields already read are kept.
        if (offset + length > bytes->size())
            break;
        // Only these codes are read; any other entry is skipped by its length. If a code repeats,
        // the last one wins.
        switch (code) {
            case 0:
                system.contentsFile = EntryText(*bytes, offset, length);
                break;
            case 1:
                system.indexFile = EntryText(*bytes, offset, length);
                break;
            case 2:
                system.defaultTopic = EntryText(*bytes, offset, length);
                break;
            case 3:
                system.title = EntryText(*bytes, offset, length);
                break;
            case 5:
                system.defaultWindow = EntryText(*bytes, offset, length);
                break;
            default:
                break;
        }
        offset += length;
    }
    return system;
}
