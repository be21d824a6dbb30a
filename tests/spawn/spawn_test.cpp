// The process runner and the program's consumer, with real commands: output through
// the shell in pieces, typed input, silent ends, a grandchild holding the pipe, start
// failures, a new run replacing one in progress, and destruction mid-run.
#include "spawn/spawn.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "spawn/psd_spawn_consumer.h"
#include "support/recording_console.h"
#include "support/temp_dir.h"

namespace {

// The runner linked with the program's consumer and a console, as the main window links
// them. The runner is declared last so that it goes first: a reader thread still ending
// its run may call the consumer until the runner is gone.
struct Linked {
    CRecordingConsole console;
    CPSDSpawnConsumer consumer;
    CSpawn spawn;
    Linked() {
        consumer.m_pSpawn = &spawn;
        consumer.m_pConsole = &console;
    }
    // Starts a shell command with output forwarded, as the console's command box does.
    void Run(const std::string& command) {
        spawn.m_strCommand = command;
        spawn.m_bForwardOutput = true;
        consumer.m_bConverterRunning = 1;
        spawn.Execute(&consumer);
    }
    bool WaitForEnd() {
        return WaitFor([&] { return consumer.m_bConverterRunning == 0; });
    }
};

// Records every piece and whether the run ended; safe to read after the run.
class CPieceRecorder : public CSpawnConsumer {
public:
    void OnOutput(const char* pszText, size_t nLength) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrPieces.push_back({pszText, nLength});
    }
    void OnRunEnded() override { m_bEnded = true; }
    std::vector<std::pair<std::string, size_t>> Pieces() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrPieces;
    }
    size_t Calls() { return Pieces().size(); }
    std::atomic<bool> m_bEnded{false};

private:
    std::mutex m_mutex;
    std::vector<std::pair<std::string, size_t>> m_arrPieces;
};

std::string Numbers(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += std::to_string(i) + "\n";
    return text;
}

TEST(Spawn, ShellCommandsHandTheirWholeOutputToTheConsole) {
    struct Case {
        const char* command;
        std::string output;
    };
    const Case cases[] = {
        {"echo $((6*7))", "42\n"},                 // the shell interprets the command
        {"echo out; echo err >&2", "out\nerr\n"},  // standard error shares the pipe
        {"seq 1 20000", Numbers(20000)},           // far more than one pipe buffer
        {"true", ""},
    };
    for (const Case& tc : cases) {
        Linked linked;
        linked.Run(tc.command);
        ASSERT_TRUE(linked.WaitForEnd()) << tc.command;
        EXPECT_EQ(linked.console.Text(), tc.output) << tc.command;
        EXPECT_FALSE(linked.spawn.IsRunning()) << tc.command;
    }
}

TEST(Spawn, PiecesAreAtMost80BytesAndCarryNoTextWhenNotForwarded) {
    for (const bool forward : {true, false}) {
        CPieceRecorder recorder;
        CSpawn spawn;
        spawn.m_strCommand = "seq 1 3000";
        spawn.m_bForwardOutput = forward;
        spawn.Execute(&recorder);
        ASSERT_TRUE(WaitFor([&] { return recorder.m_bEnded.load(); }));
        std::string joined;
        size_t total = 0;
        for (const auto& [text, length] : recorder.Pieces()) {
            ASSERT_GT(length, 0u);
            ASSERT_LE(length, 80u);
            ASSERT_EQ(text.size(), forward ? length : 0u);
            joined += text;
            total += length;
        }
        EXPECT_EQ(total, Numbers(3000).size());
        EXPECT_EQ(joined, forward ? Numbers(3000) : "");
    }
}

TEST(Spawn, TypedInputReachesTheRunningCommand) {
    Linked linked;
    linked.Run("read line; echo \"got:$line\"; read second; echo \"then:$second\"");
    // Execute waited its second: the command is still waiting for its input.
    ASSERT_TRUE(linked.spawn.IsRunning());
    EXPECT_EQ(linked.consumer.m_bConverterRunning, 1);
    linked.spawn.SendInput("hello world\n");
    ASSERT_TRUE(WaitFor([&] { return linked.console.Text() == "got:hello world\n"; }))
        << linked.console.Text();
    EXPECT_TRUE(linked.spawn.IsRunning());
    linked.spawn.SendInput("more\n");
    ASSERT_TRUE(linked.WaitForEnd());
    EXPECT_EQ(linked.console.Text(), "got:hello world\nthen:more\n");
    EXPECT_FALSE(linked.spawn.IsRunning());
    linked.spawn.SendInput("nobody reads this\n");  // after the end: ignored, no SIGPIPE
}

TEST(Spawn, EndIsNoticedWhenTheChildEndsSilentlyOrAGrandchildKeepsThePipe) {
    CTempDir dir;
    const std::string pidFile = dir.file("grandchild.pid");
    const std::string cases[] = {
        "sleep 1.5",                                             // no output at all
        "echo started; sleep 1.5",                               // output, then silence
        "sleep 60 & echo $! > '" + pidFile + "'; echo started",  // the pipe stays open
    };
    for (const std::string& command : cases) {
        Linked linked;
        linked.Run(command);
        ASSERT_TRUE(linked.WaitForEnd()) << command;
        EXPECT_FALSE(linked.spawn.IsRunning()) << command;
    }
    std::string pid;
    ASSERT_EQ(RunCommand("cat '" + pidFile + "'", &pid), 0);
    ::kill(std::stoi(pid), SIGTERM);  // the grandchild is ours to clean up
}

TEST(Spawn, FailedStartsRaiseCreateProcessFailed) {
    CTempDir dir;
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* shell;  // nullptr: leave SHELL alone
        std::string folder;
    };
    const Case cases[] = {
        {"missing program", {dir.file("no-such-program")}, nullptr, ""},
        {"missing program in PATH", {"velmora-no-such-program"}, nullptr, ""},
        {"missing shell", {}, "/nonexistent/shell", ""},
        {"missing working folder", {"/bin/true"}, nullptr, dir.file("gone")},
    };
    const char* savedShell = ::getenv("SHELL");
    const std::string saved = savedShell ? savedShell : "";
    for (const Case& tc : cases) {
        if (tc.shell)
            ::setenv("SHELL", tc.shell, 1);
        CPieceRecorder recorder;
        CSpawn spawn;
        spawn.m_strCommand = "echo never";
        spawn.m_arrArguments = tc.arguments;
        spawn.m_strWorkingFolder = tc.folder;
        try {
            spawn.Execute(&recorder);
            ADD_FAILURE() << tc.what << ": no failure";
        } catch (const CSpawnError& e) {
            EXPECT_STREQ(e.what(), "Create process failed") << tc.what;
        }
        EXPECT_FALSE(spawn.IsRunning()) << tc.what;
        EXPECT_EQ(recorder.Calls(), 0u) << tc.what;
        if (savedShell)
            ::setenv("SHELL", saved.c_str(), 1);
        else
            ::unsetenv("SHELL");
        // The runner is still usable after a failure.
        spawn.m_arrArguments.clear();
        spawn.m_strWorkingFolder.clear();
        spawn.m_bForwardOutput = true;
        spawn.Execute(&recorder);
        ASSERT_TRUE(WaitFor([&] { return recorder.m_bEnded.load(); })) << tc.what;
        ASSERT_EQ(recorder.Pieces().size(), 1u) << tc.what;
        EXPECT_EQ(recorder.Pieces()[0].first, "never\n") << tc.what;
    }
}

TEST(Spawn, DirectStartPassesArgumentsUntouchedInTheWorkingFolder) {
    CTempDir dir;
    Linked linked;
    const std::string tricky = "a b;touch pwned $(touch pwned2) `touch pwned3` 'q\" *";
    linked.spawn.m_arrArguments = {"printf", "%s|%s\\n", tricky, "$HOME"};
    linked.spawn.m_strWorkingFolder = dir.path();
    linked.spawn.m_bForwardOutput = true;
    linked.consumer.m_bConverterRunning = 1;
    linked.spawn.Execute(&linked.consumer);
    ASSERT_TRUE(linked.WaitForEnd());
    EXPECT_EQ(linked.console.Text(), tricky + "|$HOME\n");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // nothing was run by a shell

    Linked pwd;
    pwd.spawn.m_arrArguments = {"pwd"};
    pwd.spawn.m_strWorkingFolder = dir.path();
    pwd.spawn.m_bForwardOutput = true;
    pwd.consumer.m_bConverterRunning = 1;
    pwd.spawn.Execute(&pwd.consumer);
    ASSERT_TRUE(pwd.WaitForEnd());
    EXPECT_EQ(
        std::filesystem::canonical(pwd.console.Text().substr(0, pwd.console.Text().size() - 1)),
        std::filesystem::canonical(dir.path()));
}

TEST(Spawn, NewRunTearsDownTheOneInProgressWithoutEndingIt) {
    CTempDir dir;
    const std::string marker = dir.file("first-went-on");
    Linked linked;
    // The first command waits for input; tearing it down closes its input, so it goes
    // on to leave the marker and then writes into a pipe no one reads any more.
    linked.Run("echo first; read x; touch '" + marker + "'; echo second");
    ASSERT_TRUE(WaitFor([&] { return linked.console.Text() == "first\n"; }));
    ASSERT_TRUE(linked.spawn.IsRunning());
    linked.Run("echo replacement");
    ASSERT_TRUE(linked.WaitForEnd());
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(marker); }));
    EXPECT_EQ(linked.console.Text(), "first\nreplacement\n");
}

TEST(Spawn, DestroyingTheRunnerMidRunStopsTheConsumerButNotTheChild) {
    CTempDir dir;
    const std::string marker = dir.file("child-went-on");
    auto recorder = std::make_unique<CPieceRecorder>();
    auto spawn = std::make_unique<CSpawn>();
    spawn->m_strCommand = "echo before; read x; touch '" + marker + "'; echo after";
    spawn->m_bForwardOutput = true;
    spawn->Execute(recorder.get());
    ASSERT_TRUE(WaitFor([&] { return recorder->Calls() == 1; }));
    ASSERT_TRUE(spawn->IsRunning());
    spawn.reset();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(marker); }));
    // The child went on and wrote "after", but no one handed it on.
    EXPECT_EQ(recorder->Calls(), 1u);
    EXPECT_EQ(recorder->Pieces()[0].first, "before\n");
    EXPECT_FALSE(recorder->m_bEnded);
    recorder.reset();  // ASan would catch a reader thread still using it
}

}  // namespace
