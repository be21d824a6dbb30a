// CTempDir: a fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& path() const { return m_strPath; }
    // path()/name
    std::string file(const std::string& name) const { return m_strPath + "/" + name; }

private:
    std::string m_strPath;
};

// Runs a shell command line (the tests' own, with quoted paths) and returns its
// exit status and standard output.
int RunCommand(const std::string& commandLine, std::string* output = nullptr);
