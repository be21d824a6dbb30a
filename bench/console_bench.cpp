// The console window under a command that prints 50 MB: how long the run takes
// until the last line is in the output box, against `cat` of the same file into
// /dev/null (and through a pipe into /dev/null), and the longest gap between two
// ticks of a 10 ms timer while it runs (how long the window stopped handling events).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "spawn/psd_spawn_consumer.h"
#include "spawn/spawn.h"
#include "ui/console/console_window.h"

namespace {

constexpr size_t kOutputBytes = 50u << 20;

// 50 MB of numbered text lines, made once.
const std::string& OutputFile() {
    static const std::string path = [] {
        const std::string file = "/tmp/velmora-bench/console-50mb.txt";
        std::filesystem::create_directories("/tmp/velmora-bench");
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) != kOutputBytes) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            std::string text;
            char line[128];
            for (int n = 0; text.size() < kOutputBytes; ++n) {
                std::snprintf(line, sizeof line,
                              "line %08d: the quick brown fox jumps over the lazy dog\n", n);
                text += line;
            }
            text.resize(kOutputBytes);
            text.back() = '\n';
            out << text;
        }
        return file;
    }();
    return path;
}

double ShellSeconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of three: the machine's noise only ever adds time.
double BestShellSeconds(const std::string& command) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, ShellSeconds(command));
    return best;
}

void BM_Console50MB(benchmark::State& state) {
    const std::string file = OutputFile();
    const double cat = BestShellSeconds("cat '" + file + "' > /dev/null");
    const double catPipe = BestShellSeconds("cat '" + file + "' | cat > /dev/null");
    double longestGapMs = 0.0;
    double runSeconds = 0.0;
    for (auto _ : state) {
        CPSDSpawnConsumer consumer;
        auto spawn = std::make_unique<CSpawn>();
        auto console = std::make_unique<CConsole>(*spawn, consumer, nullptr);
        consumer.m_pSpawn = spawn.get();
        consumer.m_pConsole = console.get();
        console->show();
        QApplication::processEvents();
        auto* output = console->findChild<QPlainTextEdit*>(QStringLiteral("output"));

        QEventLoop loop;
        QElapsedTimer clock, sinceTick;
        double longest = 0.0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
            const QTextBlock last = output->document()->lastBlock().previous();
            if (last.isValid() && last.text() == QLatin1String("__end__"))
                loop.quit();
        });
        console->findChild<QLineEdit*>(QStringLiteral("command"))
            ->setText(QString::fromStdString("cat '" + file + "'; echo __end__"));
        clock.start();
        sinceTick.start();
        tick.start();
        console->OnExecute();
        loop.exec();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        runSeconds += seconds;
        longestGapMs = std::max(longestGapMs, longest);
        tick.stop();
        spawn.reset();  // the reader thread ends before the window goes
        console.reset();
    }
    const double perRun = runSeconds / static_cast<double>(state.iterations());
    state.counters["gap_ms_max"] = longestGapMs;
    state.counters["cat_s"] = cat;
    state.counters["cat_pipe_s"] = catPipe;
    state.counters["x_cat"] = perRun / cat;
    state.counters["x_cat_pipe"] = perRun / catPipe;
    state.SetBytesProcessed(static_cast<int64_t>(kOutputBytes) * state.iterations());
}
BENCHMARK(BM_Console50MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
