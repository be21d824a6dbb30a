// CScriptedUserInterface: a user-interface fake for tests. It records every message
// box exactly and answers from a script; an unscripted question gets the first
// button (Ok or Yes) and is recorded as such.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "seam/user_interface.h"

struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;

    friend bool operator==(const RecordedMessage&, const RecordedMessage&) = default;
};

class CScriptedUserInterface : public CUserInterface {
public:
    MessageAnswer MessageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                             MessageButtons buttons) override {
        messages.push_back({text, caption, icon, buttons});
        if (!answers.empty()) {
            const MessageAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                                                          : MessageAnswer::Ok;
    }

    std::vector<RecordedMessage> messages;
    std::deque<MessageAnswer> answers;
};
