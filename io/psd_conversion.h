// CPsdConversion: a Photoshop file turned into a picture by the external converter
// psd2png, which the runner starts directly (no shell) in the file's folder and which
// leaves NAME.png in the folder "PNG" under this run's private folder (CPrivateFolder:
// the program's own folder may not be writable, and is shared by every running
// program). Progress and trouble
// go to the console; a failed conversion runs the converter once more with its output
// forwarded to the console so that the person can read why.
#pragma once

#include <string>

#include "io/private_folder.h"
#include "kit/image.h"
#include "seam/frame_flags.h"
#include "spawn/psd_spawn_consumer.h"
#include "spawn/spawn.h"

class CUserInterface;

// Appends the printf-style text and a line end to the consumer's console (nothing
// without one). The formatted text is cut at 509 characters.
void WriteConsoleLine(CSpawnConsumer& consumer, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

class CPsdConversion {
public:
    // programFolder: where psd2png is installed. runtimeFolder: where the private
    // folder is made (empty: the user's runtime folder). A consumer without a runner
    // to watch is linked to this one.
    CPsdConversion(CSpawn& spawn, CPSDSpawnConsumer& consumer, CFrameFlags& flags,
                   CUserInterface& ui, std::string programFolder, std::string runtimeFolder = {});

    // Runs the conversion of the file at path; on success image holds the picture of
    // the last PNG loaded from the folder. False on failure, after the messages.
    bool Convert(const std::string& path, kit::Image& image);

    // The command line shown in the console: "psd2png NAME".
    static std::string CommandLine(const std::string& path);

    // Why the last Convert failed, for callers that report it (velmora-cli); empty
    // after a success.
    const std::string& LastError() const { return m_strLastError; }
    // Whether the last failed Convert has told the person already (a PNG that fails to
    // load is left to the caller).
    bool LastErrorShown() const { return m_bLastErrorShown; }

    // The private folder the converter is given (made on first use; empty when it
    // cannot be made). Its folder "PNG" is the one the conversion lists and removes.
    const std::string& WorkFolder() { return m_workFolder.Path(); }

private:
    // Sets up the runner to start the converter directly on the file, in its folder.
    void PrepareRun(const std::string& path, bool bForwardOutput);
    // The failure steps: console emptied, a second run with its output forwarded (not
    // waited for), the failure message unless one was shown already. Returns false.
    bool Fail(const std::string& path, bool bMessageShown);

    CSpawn& m_spawn;
    CPSDSpawnConsumer& m_consumer;
    CFrameFlags& m_flags;
    CUserInterface& m_ui;
    std::string m_strProgramFolder;
    CPrivateFolder m_workFolder;
    std::string m_strLastError;
    bool m_bLastErrorShown = false;
};
