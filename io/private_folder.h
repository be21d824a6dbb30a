// CPrivateFolder: a folder of one run of the program, made on first use with
// owner-only rights under the user's runtime folder ($XDG_RUNTIME_DIR, else
// $XDG_CACHE_HOME, else ~/.cache), and removed with everything in it when the object
// goes. The Photoshop converter writes its output there: an installed program cannot
// write into its own folder, and two running programs must not share one. A lock file
// inside, held while the folder is in use, tells a live folder from one left behind by
// a program that was killed; RemoveAbandoned clears those away at start-up.
#pragma once

#include <string>

class CPrivateFolder {
public:
    // parent: where the folder is made; empty for the user's runtime folder.
    explicit CPrivateFolder(std::string parent = {});
    ~CPrivateFolder();
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;

    // The folder's path, made on the first call; empty when it cannot be made (Error()
    // says why). A later call tries again.
    const std::string& Path();
    const std::string& Error() const { return m_strError; }

    // $XDG_RUNTIME_DIR, else $XDG_CACHE_HOME, else $HOME/.cache, else the system's
    // temporary folder; relative values are passed over, as the XDG rules say.
    static std::string DefaultParent();

    // Removes the folders "velmora-*" under parent (empty: the default) whose lock
    // file names a process and is held by no running program. Folders of running
    // programs, and those without such a lock file, are left alone.
    static void RemoveAbandoned(std::string parent = {});

private:
    std::string m_strParent;
    std::string m_strPath;
    std::string m_strError;
    int m_nLockFile = -1;
};
