// A test fixture base for the export tests: its own home and settings folder, an
// output folder, and helpers to look at what was written.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

class ExportTestEnv : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(m_home.file("home"));
        ::setenv("HOME", m_home.file("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", m_home.file("config").c_str(), 1);
    }

    // The names in the output folder, sorted.
    std::vector<std::string> OutputNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_out.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string ReadText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Forgets every stored setting.
    void ResetSettings() { std::filesystem::remove_all(m_home.file("config")); }

    std::string Home() const { return m_home.file("home"); }
    std::string SettingsText() const {
        return ReadText(m_home.file("config/Velmora/settings.ini"));
    }

    CTempDir m_home;
    CTempDir m_out;
};
