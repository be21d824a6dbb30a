// velmora-cli extract FILE [--group ID] -o DIR: each icon or cursor group of a Windows
// program or library written as one .ico or .cur file, its images' bytes as the file
// stores them.
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "kit/codec.h"
#include "kit/codecs/exe_resources.h"
#include "kit/file_io.h"
#include "kit/file_name.h"

namespace {

// An empty group means every group of the file is written.
struct ExtractOptions {
    std::string input;
    std::string group;
    std::string folder;
};

// Folds ASCII letters only, so "Shell" and "SHELL" match while bytes outside A..Z are compared as
// they are; strings of different lengths never match.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A part of a file name: characters a file name cannot hold, or a shell would trip
// over, become underscores.
std::string FileNameSafe(const std::string& text) {
    // Letters, digits, '-', '.', '_' and every byte from 0x80 up are kept, the last so that UTF-8
    // names pass whole; "my icon" becomes "my_icon", and an empty text stays empty.
    std::string out;
    for (const char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                           (static_cast<unsigned char>(c) >= 0x80);
        out += plain ? c : '_';
    }
    return out;
}

// The input's name without its last extension: "shell32" for "/x/shell32.dll".
std::string BaseName(const std::string& path) {
    std::string name(kit::fileNamePart(path));
    const size_t dot = name.rfind('.');
    // The dot must not be the first character, so ".hidden" keeps its name; only the last
    // extension goes, "a.b.dll" giving "a.b".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Reads the whole file, lists its groups, keeps the chosen ones, makes the folder and writes one
// file per group. Every failure prints a message and returns 1; 0 only when every chosen group was
// written.
int Extract(const ExtractOptions& o) {
    std::shared_ptr<const kit::BulkBytes> bytes;
    std::string error;
    // The read is limited to kit::kMaxFileSize bytes.
    if (!kit::readFileKept(o.input, kit::kMaxFileSize, bytes, error)) {
        std::cerr << "velmora-cli: " << o.input << ": " << error << '\n';
        return 1;
    }
    std::vector<kit::codecs::IconGroup> groups;
    if (!kit::codecs::readExeGroups(bytes->data(), bytes->size(), groups, error)) {
        std::cerr << "velmora-cli: " << o.input << ": " << error << '\n';
        return 1;
    }
    if (groups.empty()) {
        std::cerr << "velmora-cli: " << o.input << " holds no icons or cursors.\n";
        return 1;
    }
    std::vector<const kit::codecs::IconGroup*> chosen;
    // Without --group every group is chosen; with it, the group's idText must match ignoring ASCII
    // case.
    for (const kit::codecs::IconGroup& group : groups)
        if (o.group.empty() || SameIgnoringCase(group.idText(), o.group))
            chosen.push_back(&group);
    if (chosen.empty()) {
        std::cerr << "velmora-cli: " << o.input << " has no icon or cursor group " << o.group
                  << ".\n";
        return 1;
    }
    std::error_code made;
    std::filesystem::create_directories(o.folder, made);
    // Only the error code is tested: an existing folder sets none.
    if (made) {
        std::cerr << "velmora-cli: cannot make the folder " << o.folder << ": " << made.message()
                  << '\n';
        return 1;
    }
    const std::string base = FileNameSafe(BaseName(o.input));
    for (const kit::codecs::IconGroup* group : chosen) {
        const std::vector<uint8_t> file = kit::codecs::groupFile(*group);
        // Name, group id and type give the path: group 4 of shell32.dll becomes shell32_4.ico, a
        // cursor group .cur.
        const std::string path =
            (std::filesystem::path(o.folder) /
             (base + "_" + FileNameSafe(group->idText()) + (group->cursor ? ".cur" : ".ico")))
                .string();
        if (!kit::writeFileAtomic(path, file.data(), file.size(), error)) {
            std::cerr << "velmora-cli: " << error << '\n';
            // The loop stops at the first failed write; files already written stay and their paths
            // were already printed.
            return 1;
        }
        std::cout << path << '\n';
    }
    return 0;
}

}  // namespace

void AddExtractCommand(CLI::App& app, int& exitCode) {
    // The options are shared with the callback so that they outlive this function, as in the other
    // subcommands.
    auto options = std::make_shared<ExtractOptions>();
    CLI::App* cmd = app.add_subcommand(
        "extract",
        "Write the icons and cursors of a Windows program or library as .ico and "
        ".cur files");
    cmd->add_option("file", options->input,
                    "Windows program or library (.exe, .dll, .icl, .cpl, .scr, .ocx, .mun)")
        ->required();
    cmd->add_option("--group", options->group,
                    "Only the group of this number or name (as info shows it after \"group\")");
    cmd->add_option("-o,--output", options->folder, "Folder to write to (made when missing)")
        ->required();
    cmd->footer(
        "Each icon group becomes NAME_GROUP.ico and each cursor group NAME_GROUP.cur in the\n"
        "folder, NAME being the file's name without its extension and GROUP the group's\n"
        "number or name (shell32_4.ico). The images are copied as the file stores them; each\n"
        "path written is printed.");
    cmd->callback([options, &exitCode] { exitCode = Extract(*options); });
}
