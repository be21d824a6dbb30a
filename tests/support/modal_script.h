// CModalScript: plays scripted steps on the modal windows a window test causes. Each
// step runs once, on the next modal window that becomes the active one (a dialog, a
// message box, the colour or file dialog), from inside that window's own event loop;
// a step may open further modal windows, whose steps then run in turn. A modal window
// still open when the script has run out is rejected after two seconds (one that
// stays open for twenty while a step waits, too) and reported, so that a test that
// went wrong fails instead of hanging.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

class CModalScript {
public:
    using Step = std::function<void(QWidget*)>;

    CModalScript() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    ~CModalScript() { EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " steps never ran"; }

    // A step on a window of class T (a failure, and the window rejected, if it is
    // another one).
    template <class T>
    CModalScript& On(std::function<void(T&)> step) {
        m_steps.push_back([step](QWidget* window) {
            T* typed = qobject_cast<T*>(window);
            if (!typed) {
                ADD_FAILURE() << "unexpected modal window " << window->metaObject()->className()
                              << " \"" << window->windowTitle().toStdString() << "\"";
                if (auto* dialog = qobject_cast<QDialog*>(window))
                    dialog->reject();
                return;
            }
            step(*typed);
        });
        return *this;
    }

    // A message box: its caption and text are recorded, then the button is pressed
    // (the default one for NoButton).
    CModalScript& Answer(QMessageBox::StandardButton button = QMessageBox::NoButton) {
        return On<QMessageBox>([this, button](QMessageBox& box) {
            messages.push_back(box.windowTitle().toStdString() + ": " + box.text().toStdString());
            QAbstractButton* pressed =
                button == QMessageBox::NoButton ? box.defaultButton() : box.button(button);
            if (!pressed)
                pressed = box.buttons().value(0);
            pressed->click();
        });
    }

    bool Done() const { return m_steps.empty(); }

    // "caption: text" of every message box answered, in order.
    std::vector<std::string> messages;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            m_openSince.invalidate();
            return;
        }
        if (modal == m_pLast) {
            // Left open with nothing more to do, or waiting far too long for another.
            const qint64 limit = m_steps.empty() ? 2000 : 20000;
            if (m_openSince.isValid() && m_openSince.elapsed() > limit) {
                ADD_FAILURE() << "modal window left open: \"" << modal->windowTitle().toStdString()
                              << "\"";
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
            return;
        }
        m_pLast = modal;
        m_openSince.start();
        if (m_steps.empty())
            return;
        Step step = m_steps.front();
        m_steps.pop_front();
        // Run from a fresh timer: the step may open a window of its own.
        QTimer::singleShot(0, modal, [step, modal] { step(modal); });
    }

    QTimer m_timer;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_pLast;
    QElapsedTimer m_openSince;
};
