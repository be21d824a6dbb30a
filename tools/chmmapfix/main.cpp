// chmmapfix: mends the context-id map of a help file compiled by chmcmd, which stores
// each mapped topic with the project's folder in front ("/build/help/Resample.htm"), a
// name no help viewer finds in the file. Each such topic becomes the page's name inside
// the file ("Resample.htm"); every context id must then name a page of the file.
//
//   chmmapfix FILE.chm PROJECTFOLDER
//
// Exit status 0 when every context id names a page, 1 otherwise (with the reason).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/chmmapfix/chm_directory.h"
#include "ui/help/chm_file.h"

namespace {

int Fail(const std::string& text) {
    std::fprintf(stderr, "chmmapfix: %s\n", text.c_str());
    return 1;
}

uint32_t Dword(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return Fail("usage: chmmapfix FILE.chm PROJECTFOLDER");
    const std::string path = argv[1];
    // chmcmd takes the folder from the system, with every symbolic link resolved.
    std::error_code ec;
    std::string prefix = std::filesystem::weakly_canonical(argv[2], ec).string();
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';

    CChmFile help;
    if (!help.Open(path))
        return Fail(path + ": not a help file");
    const std::optional<std::string> ivb = help.Read("/#IVB");
    std::optional<std::string> strings = help.Read("/#STRINGS");
    if (!ivb || !strings)
        return Fail(path + ": no context-id map");

    // Each mapped topic in place, cut to the page's name and padded with zeros, so that
    // every other offset into the strings stays as it is.
    bool changed = false;
    for (size_t at = 4; at + 8 <= ivb->size(); at += 8) {
        const uint32_t offset = Dword(*ivb, at + 4);
        const std::string topic = ChmStringAt(*strings, offset);
        if (help.Exists(ChmTopicPath(topic)) || topic.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string page = topic.substr(prefix.size());
        strings->replace(offset, topic.size(),
                         page + std::string(topic.size() - page.size(), '\0'));
        changed = true;
    }
    help.Close();

    if (changed) {
        std::ifstream in(path, std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        if (!in || !chm::ReplaceObject(file, "/#STRINGS", *strings, error))
            return Fail(path + ": " + (error.empty() ? "cannot read the file" : error));
        const std::string temporary = path + ".new";
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << file;
        out.close();
        if (!out || std::rename(temporary.c_str(), path.c_str()) != 0)
            return Fail(path + ": cannot replace the file");
    }

    if (!help.Open(path))
        return Fail(path + ": unreadable after the change");
    for (const auto& [id, topic] : help.ContextMap())
        if (!help.Exists(ChmTopicPath(topic)))
            return Fail(path + ": context id " + std::to_string(id) + " names " + topic +
                        ", which is not in the file");
    return 0;
}
