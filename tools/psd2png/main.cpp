// psd2png: converts the merged image of a Photoshop file into NAME.png in the folder
// "PNG" beside this program (the folder of the running executable, found through
// /proc/self/exe), or under the folder it is given.
//
//   psd2png FILE                           writes into PROGRAMFOLDER/PNG
//   psd2png --program-folder DIR FILE      writes into DIR/PNG; the main program gives
//                                          the private folder of its run
//   psd2png --keep-colors ...              keeps the colours as stored, without
//                                          converting them to sRGB by the file's profile
//
// A folder "PNG" it makes is for the user alone (mode 0700).
// Progress goes to standard output; a bad or unsupported file gives one line on
// standard error and exit status 1 (2 for a wrong command line).
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "io/program_folder.h"
#include "kit/codec.h"
#include "kit/color_profile.h"
#include "kit/file_io.h"
#include "kit/image_types.h"
#include "tools/psd2png/psd_reader.h"

namespace fs = std::filesystem;

namespace {

int failWith(const std::string& name, const std::string& text) {
    std::fprintf(stderr, "psd2png: %s: %s\n", name.c_str(), text.c_str());
    return 1;
}

// NAME.png for NAME.psd. The importer skips a file named background.png, so a
// Photoshop file called background gets another name.
std::string outputName(const std::string& path) {
    std::string name = fs::path(path).stem().string() + ".png";
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "background.png")
        name = fs::path(path).stem().string() + "-image.png";
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--keep-colors") {
        kit::color::setConvertToSrgb(false);
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    std::string folder;
    std::string input;
    if (argc == 2) {
        input = argv[1];
        folder = GetProgramFolder();
        if (folder.empty())
            return failWith(input, "cannot find the program's folder");
    } else if (argc == 4 && std::string(argv[1]) == "--program-folder") {
        folder = argv[2];
        input = argv[3];
    } else {
        std::fprintf(stderr, "usage: psd2png [--keep-colors] [--program-folder DIR] FILE.psd\n");
        return 2;
    }
    const std::string name = fs::path(input).filename().string();
    std::printf("psd2png: converting %s\n", name.c_str());
    std::fflush(stdout);

    std::vector<uint8_t> bytes;
    std::string error;
    if (!kit::readFile(input, kit::kMaxFileSize, bytes, error))
        return failWith(name, error);
    kit::Image image;
    psd::Info info;
    if (!psd::readPsd(bytes.data(), bytes.size(), image, info, error))
        return failWith(name, error);
    std::printf("%s: %u x %u, %s, %d bit%s per channel, %s%s\n", name.c_str(), info.width,
                info.height, psd::modeName(info.mode), info.depth, info.depth == 1 ? "" : "s",
                psd::compressionName(info.compression),
                info.hasTransparency ? ", with transparency" : "");
    if (!image.lastError().empty())
        std::printf("%s\n", image.lastError().c_str());
    std::fflush(stdout);

    const fs::path outputFolder = fs::path(folder) / "PNG";
    std::error_code ec;
    if (fs::create_directories(outputFolder, ec))
        fs::permissions(outputFolder, fs::perms::owner_all, ec);
    if (ec)
        return failWith(name,
                        "cannot create the folder " + outputFolder.string() + ": " + ec.message());
    const std::string output = (outputFolder / outputName(input)).string();
    std::printf("writing %s\n", output.c_str());
    std::fflush(stdout);
    if (!kit::save(image, output, kit::IMAGE_TYPE_PNG))
        return failWith(name, "cannot write " + output + ": " + image.lastError());
    std::printf("done\n");
    return 0;
}
