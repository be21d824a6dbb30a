// CUserInterface: the one seam through which the core asks or tells the person
// anything. The Qt front end implements it with real dialogs, velmora-cli without
// questions, and the tests with a scripted fake.
#pragma once

#include <string>

enum class MessageIcon { None, Stop, Question, Warning, Information };

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

enum class MessageAnswer { Ok, Cancel, Yes, No };

class CUserInterface {
public:
    virtual ~CUserInterface() = default;

    // Shows a modal message box owned by the main window and returns the button
    // the person chose.
    virtual MessageAnswer MessageBox(const std::string& text, const std::string& caption,
                                     MessageIcon icon, MessageButtons buttons) = 0;
};
