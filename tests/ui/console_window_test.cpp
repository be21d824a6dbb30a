// The console window with real commands: output of a command, a line typed while one
// runs going to its input, a command printing more than the box keeps, a command the
// runner cannot start, the empty command, hiding and showing; and the buffer between
// the runner's reader thread and the box.
#include "ui/console/console_window.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cstdlib>

#include "app/command_table.h"
#include "app/window_fixture.h"
#include "kit/codec.h"
#include "kit/image_types.h"
#include "support/modal_script.h"
#include "support/temp_dir.h"
#include "ui/console/console_buffer.h"
#include "ui/dialog_helpers.h"

namespace {

// Sets an environment variable for one scope.
class CScopedEnv {
public:
    CScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value, 1);
    }
    ~CScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace

class ConsoleWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(window->RunCommand(ID_CONSOLE));
        console = window->Console();
        ASSERT_TRUE(console->isVisible());
        command = &Child<QLineEdit>(*console, "command");
    }

    // Types the line into the command box and presses Enter.
    void Enter(const QString& line) {
        command->setFocus();
        QTest::keyClicks(command, line);
        QTest::keyClick(command, Qt::Key_Return);
    }
    bool OutputReaches(const QString& text) {
        return QTest::qWaitFor([&] { return console->OutputText().contains(text); }, 30000);
    }

    CConsole* console = nullptr;
    QLineEdit* command = nullptr;
};

TEST_F(ConsoleWindow, ShowsACommandsOutputAndEmptiesTheCommandBox) {
    EXPECT_EQ(console->windowTitle(), QStringLiteral("Velmora Command Prompt Redirection"));
    Enter(QStringLiteral("echo hello; echo to-stderr >&2"));
    EXPECT_TRUE(command->text().isEmpty());
    EXPECT_TRUE(OutputReaches(QStringLiteral("hello\nto-stderr\n")));
    // A line typed while a run lasts goes to its input: the next command waits for the
    // first run's end (its output can arrive before the run is over).
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Runner().IsRunning(); }, 30000));
    // A command that is not there: the shell says so in the box.
    Enter(QStringLiteral("velmora-no-such-command"));
    EXPECT_TRUE(OutputReaches(QStringLiteral("velmora-no-such-command")));
}

TEST_F(ConsoleWindow, ALineTypedWhileACommandRunsGoesToItsInput) {
    Enter(QStringLiteral("read line; echo \"got:$line\""));
    Enter(QStringLiteral("typed words"));
    EXPECT_TRUE(OutputReaches(QStringLiteral("got:typed words\n")));
    // Once the run has ended, the next line starts a new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Runner().IsRunning(); }, 30000));
    Enter(QStringLiteral("echo again"));
    EXPECT_TRUE(OutputReaches(QStringLiteral("again\n")));
}

TEST_F(ConsoleWindow, KeepsTheLastLinesOfALongOutputAndFollowsItsEnd) {
    Enter(QStringLiteral("seq 1 30000"));
    EXPECT_TRUE(OutputReaches(QStringLiteral("\n30000\n")));
    const QString text = console->OutputText();
    // The box keeps 10000 lines: 20002 to 30000 and the empty one after the last end.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 9999);
    EXPECT_TRUE(text.startsWith(QStringLiteral("20002\n20003\n")));
    const QScrollBar* bar = Child<QPlainTextEdit>(*console, "output").verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ConsoleWindow, AnEmptyCommandOrOneThatCannotStartIsReported) {
    CModalScript script;
    script.Answer();
    QTest::mouseClick(&Child<QPushButton>(*console, "execute"), Qt::LeftButton);
    {
        const CScopedEnv shell("SHELL", "/nonexistent/velmora-shell");
        script.Answer();
        Enter(QStringLiteral("echo never"));
    }
    EXPECT_EQ(script.messages,
              (std::vector<std::string>{
                  "Execute: You must type a command to execute.\nType HELP for a list of commands.",
                  "Execute: Create process failed"}));
    EXPECT_EQ(command->text(), QStringLiteral("echo never"));  // kept, to be mended
    EXPECT_TRUE(console->OutputText().isEmpty());
}

TEST_F(ConsoleWindow, EscapeHidesItTheViewCommandShowsItUnchangedAndRestored) {
    Enter(QStringLiteral("echo kept"));
    ASSERT_TRUE(OutputReaches(QStringLiteral("kept\n")));
    QTest::keyClick(command, Qt::Key_Escape);
    EXPECT_FALSE(console->isVisible());
    ASSERT_TRUE(window->RunCommand(ID_CONSOLE));
    EXPECT_TRUE(console->isVisible());
    EXPECT_EQ(console->OutputText(), QStringLiteral("kept\n"));
    // A minimised console comes back in its normal state.
    console->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(console->isMinimized());
    ASSERT_TRUE(window->RunCommand(ID_CONSOLE));
    EXPECT_FALSE(console->isMinimized());
    EXPECT_TRUE(console->isVisible());
    // An import starts by emptying it.
    CTempDir dir;
    kit::Image picture;
    ASSERT_TRUE(picture.create(16, 16, 24));
    ASSERT_TRUE(kit::save(picture, dir.file("one.png"), kit::IMAGE_TYPE_PNG));
    window->ImportFiles({dir.file("one.png")});
    EXPECT_EQ(window->Images().m_arrImages.size(), 1u);
    EXPECT_TRUE(console->OutputText().isEmpty());
}

TEST(ConsoleBuffer, HandsOnBoundedTextInOnePiece) {
    struct Case {
        const char* what;
        std::vector<std::string> appended;
        bool clearFirst;
        bool replace;
        std::string taken;
    };
    // A box of 3 lines of at most 4 characters.
    const Case cases[] = {
        {"pieces joined", {"ab", "c\n", "d"}, false, false, "abc\nd"},
        {"carriage returns dropped", {"a\r\nb\r", "\n"}, false, false, "a\nb\n"},
        {"long lines continued", {"abcdefghij"}, false, false, "abcd\nefgh\nij"},
        {"UTF-8 never split", {"abc\xc3\xa9\xc3\xa9"}, false, false, "abc\xc3\xa9\n\xc3\xa9"},
        {"three line ends replace all", {"1\n2\n", "3\n4"}, false, true, "2\n3\n4"},
        {"many lines, the last three", {"1\n2\n3\n4\n5\n6\n7\n8"}, false, true, "6\n7\n8"},
        {"a clear replaces", {"x"}, true, true, "x"},
    };
    for (const Case& c : cases) {
        CConsoleBuffer buffer(3, 4);
        if (c.clearFirst) {
            EXPECT_TRUE(buffer.Clear()) << c.what;
        }
        bool requested = c.clearFirst;
        for (const std::string& piece : c.appended)
            requested = buffer.Append(piece) || requested;
        EXPECT_TRUE(requested) << c.what;
        const CConsoleBuffer::CPending pending = buffer.Take();
        EXPECT_EQ(pending.bReplace, c.replace) << c.what;
        EXPECT_EQ(pending.text, c.taken) << c.what;
        EXPECT_TRUE(buffer.Take().text.empty()) << c.what;
    }
}

TEST(ConsoleBuffer, AsksForOneTakeAtATimeAndKeepsTheLineLengthAcrossTakes) {
    CConsoleBuffer buffer(100, 4);
    EXPECT_TRUE(buffer.Append("ab"));
    EXPECT_FALSE(buffer.Append("c"));  // a take is asked for already
    EXPECT_EQ(buffer.Take().text, "abc");
    EXPECT_TRUE(buffer.Append("de"));
    EXPECT_EQ(buffer.Take().text, "d\ne");
}
