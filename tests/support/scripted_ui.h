// CScriptedUserInterface: a user-interface fake for tests. It records every message
// box exactly and answers from scripts; an unscripted question gets the first
// button (Ok or Yes). Dialogs answer from their scripts and are cancelled when a
// script runs dry. The clock advances by clockStep on every reading.
#pragma once

#include <deque>
#include <functional>
#include <optional>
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

    bool ChooseColor(kit::Color initial, kit::Color& chosen) override {
        colorPresets.push_back(initial);
        if (colors.empty()) return false;
        chosen = colors.front();
        colors.pop_front();
        return true;
    }

    bool ShowColorizeDialog(CColorizeValues& values) override {
        ++colorizeDialogs;
        if (!colorize) return false;
        values.hue = colorize->hue;
        values.saturation = colorize->saturation;
        values.blend = colorize->blend;
        return true;
    }

    // The resample dialog answers with the scripted size and method (or is cancelled).
    bool ShowResampleDialog(CResampleFields& fields) override {
        resamplePresets.push_back({fields.width, fields.height});
        if (!resample) return false;
        fields.width = resample->width;
        fields.height = resample->height;
        fields.method = resample->method;
        fields.widthPercent = resample->widthPercent;
        fields.heightPercent = resample->heightPercent;
        return true;
    }

    bool ShowRotateDialog(CRotateValues& values) override {
        if (!rotate) return false;
        values = *rotate;
        return true;
    }

    void RedrawPreviewNow() override { ++redraws; }
    void FocusPreview() override { ++focusRequests; }
    void ProcessPendingEvents() override {
        ++eventPumps;
        if (onEvents) onEvents();
    }
    uint64_t TickCount() override { return clock += clockStep; }
    void CloseApplication() override { ++closeRequests; }

    std::vector<RecordedMessage> messages;
    std::deque<MessageAnswer> answers;
    std::deque<kit::Color> colors;           // answers of the colour dialog, in order
    std::vector<kit::Color> colorPresets;    // what each colour dialog was preset to
    struct ColorizeAnswer {
        int hue, saturation, blend;
    };
    std::optional<ColorizeAnswer> colorize;  // the colorize dialog's answer; none cancels
    struct ResampleAnswer {
        long width, height;
        int method;
        float widthPercent = 100, heightPercent = 100;
    };
    std::optional<ResampleAnswer> resample;
    std::vector<std::pair<long, long>> resamplePresets;  // the size each resample dialog opened with
    std::optional<CRotateValues> rotate;
    int colorizeDialogs = 0;
    int redraws = 0;
    int focusRequests = 0;
    int eventPumps = 0;
    int closeRequests = 0;
    std::function<void()> onEvents;  // runs inside each ProcessPendingEvents
    uint64_t clock = 0;
    uint64_t clockStep = 50;
};
