// The settings store on an INI file, every write an atomic replacement.
#include "settings/settings_store.h"

// Keys and values are 8-bit text; no character-set conversion.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "settings/setting_keys.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "main";
// A settings file is a few hundred bytes; anything this large is not ours.
constexpr std::uintmax_t kMaxFileSize = 1 << 20;

std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Reads the whole file: Missing when there is none, Failed when it exists but cannot
// be read whole (or is too large to be a settings file).
enum class ReadState { Missing, Read, Failed };

ReadState ReadFile(const std::string& path, std::string& contents) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found)
        return ReadState::Missing;
    if (ec)
        return ReadState::Failed;
    if (!fs::is_regular_file(status))
        return ReadState::Failed;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileSize)
        return ReadState::Failed;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ReadState::Failed;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return ReadState::Failed;
    contents = buffer.str();
    return ReadState::Read;
}

void Configure(CSimpleIniA& ini) {
    ini.SetUnicode(false);
    ini.SetMultiKey(false);
    ini.SetMultiLine(false);
    ini.SetSpaces(false);
}

// A value is stored as it is unless the file could not give it back so: a line
// break would end it (and the rest would read as further keys), and blanks at either
// end would be trimmed. Such a value, and one that starts with a quote, is stored
// between quotes with backslash, line feed and carriage return escaped as \\, \n, \r.
bool NeedsQuotes(const std::string& value) {
    if (value.empty())
        return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return value.find_first_of("\r\n") != std::string::npos || blank(value.front()) ||
           blank(value.back()) || value.front() == '"';
}

std::string Quote(const std::string& value) {
    std::string stored = "\"";
    for (const char c : value) {
        if (c == '\\')
            stored += "\\\\";
        else if (c == '\n')
            stored += "\\n";
        else if (c == '\r')
            stored += "\\r";
        else
            stored += c;
    }
    return stored + "\"";
}

// The value as it was written: a quoted one without its quotes and escapes.
std::string Unquote(const std::string& stored) {
    if (stored.size() < 2 || stored.front() != '"' || stored.back() != '"')
        return stored;
    std::string value;
    for (size_t i = 1; i + 1 < stored.size(); ++i) {
        const char c = stored[i];
        if (c == '\\' && i + 2 < stored.size()) {
            const char next = stored[i + 1];
            if (next == '\\' || next == 'n' || next == 'r') {
                value += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
                ++i;
                continue;
            }
        }
        value += c;
    }
    return value;
}

// The value stored under the key, std::nullopt when absent or unreadable.
std::optional<std::string> ReadValue(const std::string& key) {
    std::string contents;
    if (ReadFile(GetSettingsFilePath(), contents) != ReadState::Read)
        return std::nullopt;
    CSimpleIniA ini;
    Configure(ini);
    if (ini.LoadData(contents) < 0)
        return std::nullopt;
    const char* value = ini.GetValue(kSection, key.c_str(), nullptr);
    if (!value)
        return std::nullopt;
    return Unquote(value);
}

bool WriteWhole(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the file's new contents to a temporary file beside it and renames that
// into place, so the old file stays whole until the new one is complete.
bool ReplaceFile(const std::string& path, const std::string& data, mode_t mode) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ".settings.ini.XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = WriteWhole(fd, data) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

void WriteValue(const std::string& key, const std::string& value) {
    std::string path = GetSettingsFilePath();
    // Keep a link to the settings file a link: replace the file it points at.
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const auto resolved = fs::canonical(path, ec);
        if (ec)
            return;
        path = resolved.string();
    }
    std::string contents;
    const ReadState state = ReadFile(path, contents);
    if (state == ReadState::Failed)
        return;  // never replace what we could not read
    CSimpleIniA ini;
    Configure(ini);
    if (state == ReadState::Read && ini.LoadData(contents) < 0)
        return;
    const std::string stored = NeedsQuotes(value) ? Quote(value) : value;
    if (ini.SetValue(kSection, key.c_str(), stored.c_str()) < 0)
        return;
    std::string data;
    if (ini.Save(data) < 0)
        return;
    mode_t mode = 0644;
    struct stat st {};
    if (state == ReadState::Read && ::stat(path.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    ReplaceFile(path, data, mode);
}

// Leading optional blanks, optional sign, decimal digits; 0 when there are none.
int ParseInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

std::string GetSettingsFilePath() {
    fs::path base;
    const std::string xdg = EnvOrEmpty("XDG_CONFIG_HOME");
    if (!xdg.empty() && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const std::string home = EnvOrEmpty("HOME");
        if (home.empty() || !fs::path(home).is_absolute())
            return "settings.ini";
        base = fs::path(home) / ".config";
    }
    const fs::path folder = base / "Velmora";
    std::error_code ec;
    fs::create_directories(folder, ec);  // a failure shows up as a missing file later
    return (folder / "settings.ini").string();
}

int ReadSettingInt(const std::string& key, int defaultValue) {
    const auto value = ReadValue(key);
    if (!value || value->empty())
        return defaultValue;
    return ParseInt(*value);
}

void ReadSettingIntTo(const std::string& key, int& destination, int defaultValue) {
    destination = ReadSettingInt(key, defaultValue);
}

std::string ReadSettingString(const std::string& key, const std::string& defaultValue) {
    std::string value = ReadValue(key).value_or(defaultValue);
    if (value.size() > 255)
        value.resize(255);
    return value;
}

void ReadSettingStringTo(const std::string& key, std::string& destination,
                         const std::string& defaultValue) {
    destination = ReadValue(key).value_or(defaultValue);
    if (destination.size() > 1023)
        destination.resize(1023);
}

void WriteSettingInt(const std::string& key, int value) {
    WriteValue(key, std::to_string(value));
}

void WriteSettingString(const std::string& key, const std::string& value) {
    WriteValue(key, value);
}
