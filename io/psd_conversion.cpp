// The Photoshop conversion: run psd2png on the file, wait for it, load the PNG files it
// left in PRIVATEFOLDER/PNG, clean up; on failure run it again with its output shown.
#include "io/psd_conversion.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "kit/codec.h"
#include "kit/color_profile.h"
#include "kit/file_name.h"
#include "kit/image_types.h"
#include "seam/user_interface.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kConversionFailed =
    "External conversion failed!\nPlease check converter console output.";
constexpr const char* kListingFailed =
    "Critical failure occured during external conversion!\nPlease check converter console output.";

std::string FileNamePart(const std::string& path) {
    return std::string(kit::fileNamePart(path));
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool EndsWithPng(const std::string& name) {
    return name.size() >= 4 && Lower(name.substr(name.size() - 4)) == ".png";
}

}  // namespace

void WriteConsoleLine(CSpawnConsumer& consumer, const char* format, ...) {
    if (!consumer.m_pConsole)
        return;
    // 509 characters at most, then the line end. A console on this platform shows a
    // carriage return as a stray character, so the line ends with "\n" alone.
    char buffer[510];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0)
        buffer[0] = '\0';
    consumer.m_pConsole->AppendText(std::string(buffer) + "\n");
}

CPsdConversion::CPsdConversion(CSpawn& spawn, CPSDSpawnConsumer& consumer, CFrameFlags& flags,
                               CUserInterface& ui, std::string programFolder,
                               std::string runtimeFolder)
    : m_spawn(spawn),
      m_consumer(consumer),
      m_flags(flags),
      m_ui(ui),
      m_strProgramFolder(std::move(programFolder)),
      m_workFolder(std::move(runtimeFolder)) {
    // The consumer tells the converter's end by asking this runner.
    if (!m_consumer.m_pSpawn)
        m_consumer.m_pSpawn = &m_spawn;
}

std::string CPsdConversion::CommandLine(const std::string& path) {
    return "psd2png " + FileNamePart(path);
}

void CPsdConversion::PrepareRun(const std::string& path, bool bForwardOutput) {
    m_spawn.m_strCommand = CommandLine(path);
    m_spawn.m_arrArguments = {m_strProgramFolder + "/psd2png", "--program-folder",
                              m_workFolder.Path(), FileNamePart(path)};
    // The converter writes sRGB unless the colours are to stay as stored.
    if (!kit::color::convertToSrgb())
        m_spawn.m_arrArguments.insert(m_spawn.m_arrArguments.begin() + 1, "--keep-colors");
    // A bare file name gives "": our own working folder.
    m_spawn.m_strWorkingFolder = std::string(kit::folderPart(path));
    m_spawn.m_bForwardOutput = bForwardOutput;
}

bool CPsdConversion::Convert(const std::string& path, kit::Image& image) {
    m_strLastError.clear();
    m_bLastErrorShown = false;
    if (m_workFolder.Path().empty()) {
        m_strLastError = m_workFolder.Error();
        m_ui.MessageBox(
            "Unable to prepare a folder for the Photoshop converter:\n" + m_workFolder.Error(),
            "Error", MessageIcon::Stop, MessageButtons::Ok);
        m_bLastErrorShown = true;
        return false;
    }
    const std::string command = CommandLine(path);
    // An earlier run of this runner and consumer (a failed conversion's second run, a
    // typed command) goes first: its end must not clear the flag set for this one.
    m_spawn.TearDown();
    m_consumer.m_bConverterRunning = 1;
    WriteConsoleLine(m_consumer, "External import:%s", command.c_str());
    PrepareRun(path, false);
    try {
        m_spawn.Execute(&m_consumer);
    } catch (const CSpawnError& e) {
        m_consumer.m_bConverterRunning = 0;
        const std::string converter = m_spawn.m_arrArguments.front();
        m_strLastError = "cannot start " + converter + ": " + e.what();
        m_ui.MessageBox("Unable to start the Photoshop converter:\n" + converter + "\n" + e.what(),
                        "Error", MessageIcon::Stop, MessageButtons::Ok);
        m_bLastErrorShown = true;
        return false;
    }

    // The main window is disabled meanwhile, so handling its events runs no command;
    // it keeps the windows painted while the converter works.
    while (m_consumer.m_bConverterRunning != 0 && m_flags.m_bCloseRequested == 0) {
        m_ui.ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    const std::string folder = m_workFolder.Path() + "/PNG";
    std::vector<std::string> names;
    bool bListingFailed = false;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        bListingFailed = ec != std::errc::no_such_file_or_directory;
    } else {
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code typeError;
            const std::string name = it->path().filename().string();
            if (EndsWithPng(name) && !it->is_directory(typeError))
                names.push_back(name);
        }
        bListingFailed = static_cast<bool>(ec);
    }
    if (names.empty() && !bListingFailed) {
        m_strLastError = "the converter left no PNG file in " + folder;
        return Fail(path, false);
    }
    // A fixed order: when several files are there the last one's picture is kept.
    std::sort(names.begin(), names.end());

    for (const std::string& name : names) {
        if (Lower(name) == "background.png")
            continue;
        const std::string file = folder + "/" + name;
        if (!kit::load(image, file, kit::IMAGE_TYPE_PNG)) {
            m_strLastError = file + ": " + image.lastError();
            return false;
        }
        std::error_code removeError;
        if (!fs::remove(file, removeError))
            WriteConsoleLine(m_consumer, "Failed to delete %s", file.c_str());
    }

    if (bListingFailed) {
        m_strLastError = "cannot list " + folder;
        m_ui.MessageBox(kListingFailed, "Error", MessageIcon::Stop, MessageButtons::Ok);
        return Fail(path, true);
    }

    std::error_code removeError;
    if (!fs::remove(folder, removeError))
        WriteConsoleLine(m_consumer, "Failed to remove the temporary directory.");
    return true;
}

bool CPsdConversion::Fail(const std::string& path, bool bMessageShown) {
    if (m_consumer.m_pConsole)
        m_consumer.m_pConsole->ClearText();
    // The second run shows the converter's own words; no one waits for it.
    PrepareRun(path, true);
    try {
        m_spawn.Execute(&m_consumer);
    } catch (const CSpawnError& e) {
        WriteConsoleLine(m_consumer, "%s", e.what());
    }
    if (!bMessageShown)
        m_ui.MessageBox(kConversionFailed, "Error", MessageIcon::Stop, MessageButtons::Ok);
    m_bLastErrorShown = true;
    return false;
}
