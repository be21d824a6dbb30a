// Temporary folders and external commands for tests.
#include "support/temp_dir.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <stdexcept>

// mkdtemp replaces the XXXXXX in place, so the pattern then holds the new folder's path.
CTempDir::CTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_strPath = pattern;
}

CTempDir::~CTempDir() {
    std::error_code ec;
    // The fuzzers' seed corpus is made of the files the tests write.
    if (const char* seeds = std::getenv("VELMORA_SEED_DIR"); seeds && *seeds) {
        const std::string prefix = std::filesystem::path(m_strPath).filename().string() + "-";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_strPath, ec))
            if (entry.is_regular_file(ec))
                std::filesystem::copy_file(
                    entry.path(),
                    std::filesystem::path(seeds) / (prefix + entry.path().filename().string()),
                    std::filesystem::copy_options::skip_existing, ec);
    }
    // Removal errors are ignored through ec.
    std::filesystem::remove_all(m_strPath, ec);
}

int RunCommand(const std::string& commandLine, std::string* output) {
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output)
            output->append(buffer, n);
    const int status = ::pclose(pipe);
    // The shell's exit status, or -1 when it did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
