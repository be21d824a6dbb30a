// The About box: its text (lines in their order, the libraries this build links with
// the versions they report as the program runs) and the dialog around it.
#include <gtest/gtest.h>
#include <libdeflate.h>
#include <libheif/heif.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include "app/command_table.h"
#include "app/main_window.h"
#include "ui/help/about_dialog.h"
#include "ui/help/about_text.h"

namespace {

TEST(AboutText, LinesInTheirOrderWithoutAFinalLineBreak) {
    const std::vector<std::string> lines = AboutLines();
    // 13 fixed lines followed by 15 library lines.
    ASSERT_EQ(lines.size(), 13u + 15u);
    EXPECT_EQ(lines[0], "Velmora Version 4.9");
    EXPECT_NE(lines[1].find("All rights reserved"), std::string::npos);
    EXPECT_NE(lines[2].find("updates and news"), std::string::npos);
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Special thanks goes to:");
    // The six thanks lines.
    for (size_t i = 5; i < 11; ++i)
        EXPECT_NE(lines[i].find(", "), std::string::npos) << lines[i];  // name, contribution
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12], "Velmora is using following software:");

    const std::string text = AboutText();
    // rfind from position 0 tests whether the text starts with the string.
    EXPECT_EQ(text.rfind("Velmora Version 4.9\n", 0), 0u);
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), lines.back());
    // The lines are joined with a single '\n' and no final line break, so there are one fewer
    // breaks than lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(lines.size() - 1));
}

TEST(AboutText, LibraryLinesNameWhatIsLinkedWithTheVersionsItReports) {
    const std::string tiff = TIFFGetVersion();
    // Takes the five characters after "Version " in libtiff's version string, so only a
    // five-character version is compared.
    const std::string tiffVersion = tiff.substr(tiff.find("Version ") + 8, 5);
    const struct {
        const char* name;
        std::string version;  // empty: any version the library gives
    } expected[] = {
        {"libjpeg-turbo", ""},
        {"libpng", png_get_libpng_ver(nullptr)},
        {"libtiff", tiffVersion},
        {"libmng", ""},
        {"openjpeg", opj_version()},
        {"giflib", ""},
        {"zlib", zlibVersion()},
        {"libdeflate", LIBDEFLATE_VERSION_STRING},
        {"libwebp", ""},
        {"libheif", heif_get_version()},
        {"libjxl", ""},
        {"libwmf", ""},
        {"libemf2svg", ""},
        {"librsvg", ""},
        {"Qt", qVersion()},
    };
    const std::vector<std::string> lines = AboutLines();
    ASSERT_GE(lines.size(), std::size(expected));
    // The library lines are the last lines, in the order of expected.
    const size_t first = lines.size() - std::size(expected);
    for (size_t i = 0; i < std::size(expected); ++i) {
        const std::string& line = lines[first + i];
        SCOPED_TRACE(line);
        const std::string prefix = std::string(expected[i].name) + " v";
        ASSERT_EQ(line.rfind(prefix, 0), 0u);
        // The version is the text between " v" and the next space.
        const std::string version =
            line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size());
        if (!expected[i].version.empty()) {
            EXPECT_EQ(version, expected[i].version);
        }
        // Even where any version is accepted, it must begin with a digit.
        EXPECT_TRUE(!version.empty() && std::isdigit(static_cast<unsigned char>(version[0])));
        EXPECT_NE(line.find(" \u00a9 ", prefix.size()), std::string::npos);  // then the rights
    }
}

TEST(AboutBox, ShowsBannerTextAndClosesWithOk) {
    CAppAbout about;
    about.show();
    QApplication::processEvents();
    EXPECT_EQ(about.windowTitle(), "About Velmora");
    EXPECT_EQ(about.Banner().size(), QSize(468, 60));
    // The artwork was drawn: a good part of the banner is visible, in more than one
    // colour (a missing picture renders as a fully transparent image of that size).
    const QImage banner = about.Banner().toImage().convertToFormat(QImage::Format_ARGB32);
    int visible = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < banner.height(); ++y)
        for (int x = 0; x < banner.width(); ++x)
            if (qAlpha(banner.pixel(x, y)) > 0) {
                ++visible;
                colours.insert(banner.pixel(x, y));
            }
    // More than a tenth of the pixels must be non-transparent.
    EXPECT_GT(visible, banner.width() * banner.height() / 10);
    EXPECT_GT(colours.size(), 1);
    EXPECT_GE(about.width(), 468);
    EXPECT_EQ(about.TextBox()->toPlainText().toStdString(), AboutText());
    EXPECT_TRUE(about.TextBox()->isReadOnly());
    EXPECT_EQ(about.TextBox()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The banner, the etched line and the text box stack downwards inside the box.
    EXPECT_GT(about.TextBox()->y(), CAppAbout::kBannerTop + CAppAbout::kBannerHeight);
    EXPECT_LE(about.TextBox()->geometry().bottom(), about.height());

    QPushButton* ok = about.findChild<QPushButton*>();
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    // The button's left edge lies in the right half of the dialog.
    EXPECT_GT(ok->x(), about.width() / 2);  // lower right
    ok->click();
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutBox, HelpMenuOpensItModally) {
    CMWnd window{std::string()};
    window.show();
    bool seen = false;
    // The zero-delay timer runs once event processing resumes, which can only happen inside the
    // dialog's own loop while trigger() blocks; it closes the dialog so that trigger() returns.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CAppAbout*>(QApplication::activeModalWidget());
        seen = about != nullptr && about->parentWidget() == &window;
        if (QApplication::activeModalWidget())
            QApplication::activeModalWidget()->close();
    });
    // seen is true only if the active modal widget was the About box, parented to the main window.
    window.Action(ID_APP_ABOUT)->trigger();
    EXPECT_TRUE(seen);
}

}  // namespace
