// CChmFile: a compiled HTML help file (.chm) read through chmlib: its objects (pages,
// pictures, the contents and the index), the context-id map (#IVB, naming topics in
// #STRINGS), the window types (#WINDOWS) and the file's own settings (#SYSTEM). No Qt:
// the help window, the build's map fixer and the tests share it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct chmFile;

// A window type of the file, as the help project's [WINDOWS] section defines it. File
// names are as stored (relative to the file's root); empty when not given.
struct ChmWindowType {
    std::string name;
    std::string title;
    std::string tocFile;
    std::string indexFile;
    std::string defaultFile;
    std::string homeFile;
    uint32_t properties = 0;  // HHWIN_PROP_ flags
    uint32_t buttons = 0;     // HHWIN_BUTTON_ flags
    int left = 0, top = 0, right = 0, bottom = 0;
    int navigationWidth = 0;

    bool HasNavigationPane() const { return (properties & kTriPane) != 0; }
    static constexpr uint32_t kTriPane = 0x20;
    static constexpr uint32_t kButtonBack = 0x4;
    static constexpr uint32_t kButtonForward = 0x8;
    static constexpr uint32_t kButtonHome = 0x40;
};

// The file's own settings (#SYSTEM).
struct ChmSystem {
    std::string contentsFile;
    std::string indexFile;
    std::string defaultTopic;
    std::string title;
    std::string defaultWindow;
};

class CChmFile {
public:
    CChmFile() = default;
    ~CChmFile();
    CChmFile(const CChmFile&) = delete;
    CChmFile& operator=(const CChmFile&) = delete;

    // False when the file is missing or is not a help file; a file open before is
    // closed either way.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }
    const std::string& Path() const { return m_strPath; }

    // Objects are named by their path inside the file ("/Overview.htm", "/#SYSTEM"); a
    // name without the leading "/" means the same object. Letter case does not matter.
    bool Exists(const std::string& object) const;
    std::optional<std::string> Read(const std::string& object) const;
    // Every object's path, in the directory's order.
    std::vector<std::string> Objects() const;

    // Context id to topic, as the map stores the topic.
    std::map<uint32_t, std::string> ContextMap() const;
    std::vector<ChmWindowType> WindowTypes() const;
    std::optional<ChmWindowType> WindowType(const std::string& name) const;
    ChmSystem System() const;

private:
    chmFile* m_pFile = nullptr;
    std::string m_strPath;
};

// The object path of a name: a leading "/" added when missing.
std::string ChmObjectPath(const std::string& name);
// The object path of a topic or link target: as above, with a "#anchor" cut.
std::string ChmTopicPath(const std::string& topic);

// The zero-terminated text at offset in a #STRINGS block; empty when out of range.
std::string ChmStringAt(const std::string& strings, uint32_t offset);
