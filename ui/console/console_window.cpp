// The console window.
#include "ui/console/console_window.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "spawn/spawn.h"

namespace {

constexpr const char* kEmptyCommandText =
    "You must type a command to execute.\nType HELP for a list of commands.";
constexpr const char* kExecuteCaption = "Execute";

}  // namespace

CConsole::CConsole(CSpawn& spawn, CSpawnConsumer& consumer, QWidget* owner)
    : QDialog(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_spawn(spawn),
      m_consumer(consumer) {
    setWindowTitle(QStringLiteral("Velmora Command Prompt Redirection"));
    setModal(false);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    m_editOutput = new QPlainTextEdit(this);
    m_editOutput->setObjectName(QStringLiteral("output"));
    m_editOutput->setReadOnly(true);
    m_editOutput->setUndoRedoEnabled(false);
    m_editOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editOutput->setTabChangesFocus(true);
    m_editOutput->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_editCommand = new QLineEdit(this);
    m_editCommand->setObjectName(QStringLiteral("command"));
    m_editCommand->installEventFilter(this);
    m_pExecute = new QPushButton(QStringLiteral("Execute"), this);
    m_pExecute->setObjectName(QStringLiteral("execute"));
    m_pExecute->setDefault(true);
    connect(m_pExecute, &QPushButton::clicked, this, &CConsole::OnExecute);

    auto* command = new QHBoxLayout;
    command->addWidget(m_editCommand, 1);
    command->addWidget(m_pExecute);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_editOutput, 1);
    layout->addLayout(command);

    // 343 by 157 dialog units of the window's font.
    const QFontMetrics metrics(font());
    resize(343 * metrics.averageCharWidth() / 4, 157 * metrics.height() / 8);
}

void CConsole::AppendText(const std::string& text) {
    const bool request = m_buffer.Append(text);
    if (QThread::currentThread() == thread())
        Flush();
    else if (request)
        QMetaObject::invokeMethod(this, &CConsole::OnFlushRequested, Qt::QueuedConnection);
}

void CConsole::ClearText() {
    const bool request = m_buffer.Clear();
    if (QThread::currentThread() == thread())
        Flush();
    else if (request)
        QMetaObject::invokeMethod(this, &CConsole::OnFlushRequested, Qt::QueuedConnection);
}

void CConsole::OnFlushRequested() {
    // After a costly flush the next one waits as long as that one took: while a
    // command floods the box, half of this thread's time at least stays for events.
    const qint64 wait = m_nLastFlushMs - (m_sinceFlush.isValid() ? m_sinceFlush.elapsed() : 0);
    if (wait > 0)
        QTimer::singleShot(wait, this, &CConsole::Flush);
    else
        Flush();
}

void CConsole::Flush() {
    CConsoleBuffer::CPending pending = m_buffer.Take();
    if (!pending.bReplace && pending.text.empty())
        return;
    QElapsedTimer cost;
    cost.start();
    // The box follows the output while its end is in view; a person reading further
    // up keeps their place.
    QScrollBar* bar = m_editOutput->verticalScrollBar();
    const bool follow = pending.bReplace || !isVisible() || bar->value() == bar->maximum();
    if (pending.bReplace) {
        m_decoder.resetState();
        m_editOutput->clear();
    }
    QTextDocument* document = m_editOutput->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(m_decoder.decode(
        QByteArrayView(pending.text.data(), static_cast<qsizetype>(pending.text.size()))));
    // The lines beyond what the box keeps go from its front, in one removal (much
    // cheaper than the text document's own block limit, which walks block by block).
    const int excess = document->blockCount() - static_cast<int>(kMaxLines);
    if (excess > 0) {
        QTextCursor front(document);
        front.setPosition(document->findBlockByNumber(excess).position(), QTextCursor::KeepAnchor);
        front.removeSelectedText();
    }
    if (follow) {
        m_editOutput->moveCursor(QTextCursor::End);
        m_editOutput->ensureCursorVisible();
        bar->setValue(bar->maximum());
    }
    m_nLastFlushMs = cost.elapsed();
    m_sinceFlush.start();
}

QString CConsole::OutputText() {
    Flush();
    return m_editOutput->toPlainText();
}

void CConsole::OnExecute() {
    const QString text = m_editCommand->text();
    if (text.isEmpty()) {
        QMessageBox::information(this, QString::fromLatin1(kExecuteCaption),
                                 QString::fromLatin1(kEmptyCommandText));
        return;
    }
    const std::string command = text.toStdString();
    if (m_spawn.IsRunning()) {
        m_spawn.SendInput((command + "\n").c_str());
    } else {
        // A typed command runs through the shell, in the program's working folder.
        m_spawn.m_strCommand = command;
        m_spawn.m_arrArguments.clear();
        m_spawn.m_strWorkingFolder.clear();
        m_spawn.m_bForwardOutput = true;
        try {
            // No wait for the end of the run: the window stays live while it prints.
            m_spawn.Execute(&m_consumer, 0);
        } catch (const CSpawnError& e) {
            QMessageBox::critical(this, QString::fromLatin1(kExecuteCaption),
                                  QString::fromLocal8Bit(e.what()).trimmed());
            return;
        }
    }
    m_editCommand->clear();
}

void CConsole::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown to type into: the command box has the focus, the output's end in view.
    m_editCommand->setFocus(Qt::ActiveWindowFocusReason);
}

void CConsole::OnCommandSetFocus() {
    Flush();
    m_editOutput->moveCursor(QTextCursor::End);
    m_editOutput->ensureCursorVisible();
}

bool CConsole::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editCommand && event->type() == QEvent::FocusIn)
        OnCommandSetFocus();
    return QDialog::eventFilter(watched, event);
}
