// A main window for one test, shown on the offscreen platform with fresh settings,
// and helpers that put items in it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "settings/settings_store.h"
#include "ui/list/icon_view.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove(GetSettingsFilePath());
        window = std::make_unique<CMWnd>(std::string());
        window->resize(700, 600);
        window->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window.reset();
        QApplication::processEvents();
    }

    // Appends an item of the depth and size (a grey ramp, with an opaque alpha plane
    // when asked) and rebuilds the list.
    CIcoImage& AddItem(int bpp, uint32_t width, uint32_t height, const std::string& path,
                       bool alpha = false) {
        CIcoImage item;
        item.create(width, height, bpp);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                const auto v = static_cast<uint8_t>((x * 16 + y * 3) & 0xFF);
                item.setPixelColor(
                    x, y, {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(x), 255});
            }
        if (alpha)
            item.alphaCreate(255);
        item.m_strFileName = path;
        const size_t index = CImageCollection::AddImage(window->Images().m_arrImages, item);
        window->RefreshList();
        return window->Images().m_arrImages[index];
    }

    CIconView& List() { return *window->List(); }

    // A click in the list (which makes it the active pane) on the row.
    void ClickRow(int row) {
        const QRect rect = List().RowRect(row);
        QTest::mouseClick(List().viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QApplication::processEvents();
    }

    std::unique_ptr<CMWnd> window;
};
