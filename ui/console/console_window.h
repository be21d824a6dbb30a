// CConsole: "Velmora Command Prompt Redirection", the window that shows what console
// programs print (the Photoshop converter, commands typed into it). A typed command
// runs through the runner when nothing runs; while a command runs, a typed line goes
// to its standard input. Output arrives from the runner's reader thread through a
// queued call and a buffer the reader never waits on; the output box keeps the last
// kMaxLines lines. Closing or Escape hides the window; it lives as long as its owner.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QStringDecoder>

#include "spawn/console_output.h"
#include "ui/console/console_buffer.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class CSpawn;
class CSpawnConsumer;

class CConsole : public QDialog, public CConsoleOutput {
    Q_OBJECT

public:
    // The lines the output box keeps, and the bytes of the longest line it shows as
    // one (a longer one goes on on the next line).
    static constexpr size_t kMaxLines = 10000;
    static constexpr size_t kMaxLineLength = 2048;

    // spawn: the runner typed commands use, with consumer (which writes into this
    // window). owner: the main window.
    CConsole(CSpawn& spawn, CSpawnConsumer& consumer, QWidget* owner);

    // CConsoleOutput, from any thread.
    void AppendText(const std::string& text) override;
    void ClearText() override;

    // Execute, or Enter in the command box.
    void OnExecute();
    // The command box got the focus: the end of the output comes into view.
    void OnCommandSetFocus();

    // The output box's text, with everything that has arrived so far.
    QString OutputText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The buffer asks for a flush (a queued call from the reader thread).
    void OnFlushRequested();
    // Moves what waits in the buffer into the output box (this window's thread).
    void Flush();

    CSpawn& m_spawn;
    CSpawnConsumer& m_consumer;
    CConsoleBuffer m_buffer{kMaxLines, kMaxLineLength};
    QStringDecoder m_decoder{QStringDecoder::Utf8};
    qint64 m_nLastFlushMs = 0;  // how long the last flush took
    QElapsedTimer m_sinceFlush;
    QPlainTextEdit* m_editOutput;
    QLineEdit* m_editCommand;
    QPushButton* m_pExecute;
};
