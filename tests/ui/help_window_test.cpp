// The help requests and the help viewer on the help file the build makes: which window
// type and page each request opens, the window's panes, pages with their pictures and
// links, windows that follow their requester, and a missing file named in a message.
#include "ui/help/help_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QTextDocument>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/command_table.h"
#include "support/modal_answerer.h"
#include "support/temp_dir.h"
#include "ui/help/chm_browser.h"
#include "ui/help/help_requests.h"
#include "window_fixture.h"

namespace {

class Help : public ::testing::Test {
protected:
    // The built file is copied into a temp program folder and set as the help path, so tests can
    // later point the path elsewhere. The owner is shown so it can be a requester.
    void SetUp() override {
        std::filesystem::copy_file(VELMORA_HELP_FILE, program.file("Velmora.chm"));
        SetHelpPath(program.file("Velmora.chm"));
        owner.show();
    }
    void TearDown() override {
        // Closing the help windows and clearing the path keeps windows and paths from carrying
        // over into the next test.
        CloseHelpWindows();
        SetHelpPath({});
    }
    static void CloseHelpWindows() {
        for (const char* type : {"wnd_main", "wnd_context"})
            delete FindHelpWindow(type);
        QApplication::processEvents();
    }
    // Top-level windows on screen other than the requester.
    int OtherVisibleWindows() const {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            count += widget->isVisible() && widget != &owner;
        return count;
    }

    CTempDir program;
    QWidget owner;
};

TEST_F(Help, EachRequestOpensItsPageInItsWindowType) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> request;
        const char* windowType;
        const char* topic;
        const char* title;
        const char* contentsEntry;  // selected in the contents; nullptr: no contents pane
    };
    const Case cases[] = {
        {"contents (F1, Help menu, toolbar)", ShowHelpContents, "wnd_main", "/Overview.htm",
         "Velmora Overview - Velmora Help", "Overview"},
        {"Resample dialog's Help", [](QWidget* w) { ShowContextHelp(w, HELP_RESAMPLE); },
         "wnd_context", "/Resample.htm", "Resample - Velmora Help", nullptr},
        {"Bit-Depth menu's Help", [](QWidget* w) { ShowContextHelp(w, HELP_COLOR_MODES); },
         "wnd_context", "/ColorModes.htm", "Colour modes - Velmora Help", nullptr},
        {"palette editor's Help", [](QWidget* w) { ShowContextHelp(w, HELP_PALETTE_EDITOR); },
         "wnd_context", "/PaletteEditor.htm", "Palette editor - Velmora Help", nullptr},
        {"F1 in the colorize dialog (the file's default window)", ShowColorizeKeyHelp, "wnd_main",
         "/Colorize.htm", "Colorize - Velmora Help", "Colorize"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closing first means each case finds only the window its own request opened.
        CloseHelpWindows();
        c.request(&owner);

        CHelpWindow* window = FindHelpWindow(c.windowType);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->parentWidget(), &owner);
        EXPECT_EQ(window->Browser()->CurrentTopic().toStdString(), c.topic);
        EXPECT_EQ(window->windowTitle().toStdString(), c.title);
        // Only the main window type has the contents and index panes; the context window shows the
        // page alone.
        EXPECT_EQ(window->HasNavigationPane(), c.contentsEntry != nullptr);
        if (c.contentsEntry) {
            ASSERT_NE(window->Contents()->currentItem(), nullptr);
            EXPECT_EQ(window->Contents()->currentItem()->text(0).toStdString(), c.contentsEntry);
            EXPECT_GT(window->Index()->count(), 20);
        }
        // Each request opens exactly one window besides its requester.
        EXPECT_EQ(OtherVisibleWindows(), 1);
    }
}

TEST_F(Help, MainWindowCommandsReachTheHelp) {
    CloseHelpWindows();
    CMWnd window{std::string()};
    window.show();
    // Triggering the menu actions goes through the command table, and the help window belongs to
    // the main window that asked.
    window.Action(ID_HELP_FINDER)->trigger();
    ASSERT_NE(FindHelpWindow("wnd_main"), nullptr);
    EXPECT_EQ(FindHelpWindow("wnd_main")->parentWidget(), &window);
    window.Action(ID_HELP_THRESHOLD)->trigger();
    ASSERT_NE(FindHelpWindow("wnd_context"), nullptr);
    EXPECT_EQ(FindHelpWindow("wnd_context")->Browser()->CurrentTopic(), "/Threshold.htm");
    CloseHelpWindows();
}

TEST_F(Help, PagesShowTheirPicturesAndFollowTheirLinks) {
    ShowHelpContents(&owner);
    CHelpWindow* window = FindHelpWindow("wnd_main");
    ASSERT_NE(window, nullptr);
    CChmBrowser* browser = window->Browser();

    // The picture and style sheet are read from inside the help file by name; a name the file
    // lacks gives an invalid value.
    const QImage icon = QImage::fromData(
        browser->loadResource(QTextDocument::ImageResource, QUrl("velmora.png")).toByteArray());
    EXPECT_EQ(icon.size(), QSize(48, 48));
    EXPECT_TRUE(browser->loadResource(QTextDocument::StyleSheetResource, QUrl("velmora.css"))
                    .toString()
                    .contains("body"));
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl("none.png")).isValid());

    // Emitting anchorClicked stands in for a link click. A plain name and the ms-its: form both
    // resolve to a topic path with a leading slash, and two steps back go from Rotate to Resample
    // to Overview.
    emit browser->anchorClicked(QUrl("Resample.htm"));
    EXPECT_EQ(browser->CurrentTopic(), "/Resample.htm");
    // The contents selection follows the page that is open.
    EXPECT_EQ(window->Contents()->currentItem()->text(0), "Resample");
    EXPECT_TRUE(browser->isBackwardAvailable());
    emit browser->anchorClicked(QUrl("ms-its:Velmora.chm::/Rotate.htm"));
    EXPECT_EQ(browser->CurrentTopic(), "/Rotate.htm");
    browser->backward();
    browser->backward();
    EXPECT_EQ(browser->CurrentTopic(), "/Overview.htm");

    // A choice in the contents and in the index opens its page.
    QTreeWidgetItem* threshold =
        window->Contents()->findItems("Threshold", Qt::MatchRecursive).value(0);
    ASSERT_NE(threshold, nullptr);
    emit window->Contents()->itemActivated(threshold, 0);
    EXPECT_EQ(browser->CurrentTopic(), "/Threshold.htm");
    QListWidgetItem* jpeg = window->Index()->findItems("JPEG settings", Qt::MatchExactly).value(0);
    ASSERT_NE(jpeg, nullptr);
    emit window->Index()->itemActivated(jpeg);
    EXPECT_EQ(browser->CurrentTopic(), "/ExportFormats.htm");
}

TEST_F(Help, WindowsAreKeptPerTypeAndBelongToTheirLatestRequester) {
    auto* first = new QDialog(&owner);
    auto* second = new QDialog(&owner);
    first->show();
    second->show();

    ShowContextHelp(first, HELP_RESAMPLE);
    CHelpWindow* context = FindHelpWindow("wnd_context");
    ASSERT_NE(context, nullptr);
    // The first request makes the context window a child of the dialog that asked.
    EXPECT_EQ(context->parentWidget(), first);  // usable while the dialog is modal
    ShowContextHelp(second, HELP_ROTATE);
    // A second request of the same type reuses the window, moves it to the new requester and shows
    // the new page.
    EXPECT_EQ(FindHelpWindow("wnd_context"), context);
    EXPECT_EQ(context->parentWidget(), second);
    EXPECT_TRUE(context->isVisible());
    EXPECT_EQ(context->Browser()->CurrentTopic(), "/Rotate.htm");
    ShowHelpContents(second);
    // The contents go to a separate main-type window, not the context one.
    EXPECT_NE(FindHelpWindow("wnd_main"), context);

    // Both help windows are children of the second dialog at this point, so deleting it removes
    // them too.
    delete second;  // the dialog's help windows go with it
    EXPECT_EQ(FindHelpWindow("wnd_context"), nullptr);
    EXPECT_EQ(FindHelpWindow("wnd_main"), nullptr);
    delete first;
}

TEST_F(Help, ContextIdTheFileLacksIsSaidInTheWindow) {
    // A window type is named after '>' in the path; 4242 is an id the file does not map, so the
    // window opens with no topic and a text that names the id.
    CHelpWindow* window = ShowHelp(&owner, HelpPath() + ">wnd_context", HH_HELP_CONTEXT, 4242);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Browser()->toPlainText().contains("4242"));
    EXPECT_EQ(window->Browser()->CurrentTopic(), "");
}

TEST_F(Help, AMissingOrUnreadableHelpFileIsNamedOnceForEachRequest) {
    const std::string garbage = program.file("garbage.chm");
    // The garbage file begins like a help file but is not one, so it fails when read rather than
    // when looked for.
    std::ofstream(garbage) << "ITSF but not really a help file";
    for (const std::string& path : {program.file("missing.chm"), garbage}) {
        SCOPED_TRACE(path);
        SetHelpPath(path);
        CModalAnswerer answerer;
        ShowHelpContents(&owner);
        for (int id : {HELP_COLOR_MODES, HELP_RESAMPLE, HELP_PALETTE_EDITOR})
            ShowContextHelp(&owner, id);
        ShowColorizeKeyHelp(&owner);
        // A direct request on an unreadable file gives no window, just the message.
        EXPECT_EQ(ShowHelp(&owner, path, HH_DISPLAY_TOPIC, 0), nullptr);
        QApplication::processEvents();
        EXPECT_EQ(FindHelpWindow("wnd_main"), nullptr);
        EXPECT_EQ(FindHelpWindow("wnd_context"), nullptr);
        EXPECT_EQ(OtherVisibleWindows(), 0);
        // Six requests are made (contents, three context pages, the colorize key and the direct
        // one), and each gives exactly one message box with the same caption and text naming the
        // file.
        ASSERT_EQ(answerer.seen.size(), 6u);
        for (const CModalAnswerer::Seen& seen : answerer.seen) {
            EXPECT_EQ(seen.caption, "Velmora");
            EXPECT_EQ(seen.text, "The help file cannot be read:\n" + path);
        }
    }
}

TEST_F(Help, HelpPathIsTheProgramFoldersHelpFileUntilStartUpSetsIt) {
    // With no path set, the help file is Velmora.chm in the executable's folder.
    SetHelpPath({});
    EXPECT_EQ(HelpPath(), std::filesystem::path(QApplication::applicationFilePath().toStdString())
                                  .parent_path()
                                  .string() +
                              "/Velmora.chm");
}

}  // namespace
