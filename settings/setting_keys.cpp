// Typed access to the settings keys.
#include "settings/setting_keys.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "settings/settings_store.h"

std::string GetDefaultFolder() {
    // HOME when set and non-empty, else the home directory in the password entry of the real user,
    // else the root folder, so the result is never empty.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

int ReadSetting(const IntSetting& setting) {
    // An absent key or an unreadable file gives defaultValue.
    return ReadSettingInt(setting.key, setting.defaultValue);
}

void WriteSetting(const IntSetting& setting, int value) {
    WriteSettingInt(setting.key, value);
}

std::string ReadSetting(const TextSetting& setting) {
    return ReadSettingString(setting.key, setting.defaultValue);
}

void WriteSetting(const TextSetting& setting, const std::string& value) {
    WriteSettingString(setting.key, value);
}

std::string ReadSetting(const FolderSetting& setting) {
    std::string value;
    // The import folder (1023) reads through ReadSettingStringTo, which keeps up to 1023
    // characters; the others are cut to 255 by ReadSettingString.
    if (setting.maxLength > 255)
        ReadSettingStringTo(setting.key, value, GetDefaultFolder());
    else
        value = ReadSettingString(setting.key, GetDefaultFolder());
    return value;
}

void WriteSetting(const FolderSetting& setting, const std::string& value) {
    WriteSettingString(setting.key, value);
}
