// CModalAnswerer: answers the message boxes a window test causes. While it lives it
// looks for a modal message box every few milliseconds, records its caption and text
// and presses the scripted button (the default one when the script is empty).
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <string>
#include <vector>

class CModalAnswerer {
public:
    struct Seen {
        std::string caption;
        std::string text;
    };

    CModalAnswerer() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Answer(); });
        m_timer.start();
    }

    std::deque<QMessageBox::StandardButton> answers;
    std::vector<Seen> seen;

private:
    void Answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
        QAbstractButton* button = nullptr;
        if (!answers.empty()) {
            button = box->button(answers.front());
            answers.pop_front();
        }
        if (!button)
            button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
        if (button)
            button->click();
    }

    QTimer m_timer;
};
