// The settings store: single values in section "main" of settings.ini, read and
// written straight to the file with no cache. Keys compare without regard to case,
// integers are decimal text, strings are stored as they are, except that one holding a
// line break, blanks at either end or a leading quote is stored quoted and escaped, so
// that any file name reads back exactly and never adds a key.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/Velmora/settings.ini, else ~/.config/Velmora/settings.ini, else
// "settings.ini" in the working directory. Creates the Velmora folder if needed.
std::string GetSettingsFilePath();

// The stored integer, or the default when the key is absent or the file cannot be
// read. A present value is read as a leading signed decimal number (0 if none).
int ReadSettingInt(const std::string& key, int defaultValue);
void ReadSettingIntTo(const std::string& key, int& destination, int defaultValue);

// The stored string, or the default; at most 255 characters.
std::string ReadSettingString(const std::string& key, const std::string& defaultValue);
// The stored string, or the default, into destination; at most 1023 characters.
void ReadSettingStringTo(const std::string& key, std::string& destination,
                         const std::string& defaultValue);

// Writes at once by replacing the file atomically; the other keys are kept. A failed
// write (unreadable or damaged file, read-only folder, full disk) changes nothing and
// is not reported.
void WriteSettingInt(const std::string& key, int value);
void WriteSettingString(const std::string& key, const std::string& value);
