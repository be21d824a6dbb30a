// CScriptedUserInterface: a user-interface fake for tests. It records every message
// box exactly and answers from scripts; an unscripted question gets the first
// button (Ok or Yes). Dialogs answer from their scripts and are cancelled when a
// script runs dry. The clock advances by clockStep on every reading.
#pragma once

#include <deque>
#include <functional>
#include <memory>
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

// A progress window that writes what is done to it into a shared log, one line per
// call: "create 1 owner 0", "range 1 0 3", "pos 1 1", "text 1 a.png", "slot 2 2",
// "cancel 1" (a Cancel button shown), "destroy 1" (the number is the window's, counted from 1 in
// creation order).
class CLoggingProgressWindow : public CProgressWindow {
public:
    CLoggingProgressWindow(std::vector<std::string>& log, int id, const bool& cancel)
        : m_log(log), m_id(id), m_cancel(cancel) {}
    ~CLoggingProgressWindow() override { add("destroy"); }
    void SetSlot(int nSlot) override { add("slot", std::to_string(nSlot)); }
    void SetRange(int nLower, int nUpper) override {
        add("range", std::to_string(nLower) + " " + std::to_string(nUpper));
    }
    void SetPos(int nPos) override {
        m_pos = nPos;
        add("pos", std::to_string(nPos));
    }
    int GetPos() const override { return m_pos; }
    void SetStatusText(const std::string& text) override { add("text", text); }
    void ShowCancel() override {
        m_bCancel = true;
        add("cancel");
    }
    bool CancelRequested() const override { return m_bCancel && m_cancel; }
    int id() const { return m_id; }

private:
    void add(const std::string& what, const std::string& rest = {}) {
        m_log.push_back(what + " " + std::to_string(m_id) + (rest.empty() ? "" : " " + rest));
    }
    std::vector<std::string>& m_log;
    int m_id;
    const bool& m_cancel;
    bool m_bCancel = false;
    int m_pos = 0;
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
        return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel
                   ? MessageAnswer::Yes
                   : MessageAnswer::Ok;
    }

    bool ChooseColor(kit::Color initial, kit::Color& chosen) override {
        colorPresets.push_back(initial);
        if (colors.empty())
            return false;
        chosen = colors.front();
        colors.pop_front();
        return true;
    }

    bool ShowColorizeDialog(CColorizeValues& values) override {
        ++colorizeDialogs;
        if (!colorize)
            return false;
        values.hue = colorize->hue;
        values.saturation = colorize->saturation;
        values.blend = colorize->blend;
        return true;
    }

    // The resample dialog answers with the scripted size and method (or is cancelled).
    bool ShowResampleDialog(CResampleFields& fields) override {
        resamplePresets.push_back({fields.width, fields.height});
        if (!resample)
            return false;
        fields.width = resample->width;
        fields.height = resample->height;
        fields.method = resample->method;
        fields.widthPercent = resample->widthPercent;
        fields.heightPercent = resample->heightPercent;
        return true;
    }

    bool ShowRotateDialog(CRotateValues& values) override {
        if (!rotate)
            return false;
        values = *rotate;
        return true;
    }

    // Create Icon Sizes: records the choice it opened on, answers with the script.
    bool ShowSizeSetDialog(CSizeSetValues& values) override {
        sizeSetPresets.push_back(values.preset);
        sizeSetOpened.push_back(values);
        if (!sizeSet)
            return false;
        const int count = values.presetCount;
        values = *sizeSet;
        values.presetCount = count;
        return true;
    }

    bool ShowImportDialog(CImportDialogFields& fields) override {
        importDialogs.push_back(fields);
        if (!importAnswer)
            return false;
        fields.filterIndex = importAnswer->filterIndex;
        fields.fileName = importAnswer->fileName;
        fields.paths = importAnswer->paths;
        return true;
    }
    bool ShowExportDialog(CExportDialogFields& fields) override {
        exportDialogs.push_back(fields);
        if (!exportScript.empty()) {
            const std::optional<CExportDialogFields> next = exportScript.front();
            exportScript.pop_front();
            if (!next)
                return false;
            fields.filterIndex = next->filterIndex;
            fields.path = next->path;
            return true;
        }
        if (!exportAnswer)
            return false;
        fields.filterIndex = exportAnswer->filterIndex;
        fields.path = exportAnswer->path;
        return true;
    }
    bool ShowEncoderDialog(int& nEncoder) override {
        ++encoderDialogs;
        if (!encoderAnswer)
            return false;
        nEncoder = *encoderAnswer;
        return true;
    }
    int ShowFolderDialog(const std::string& title, const std::string& initialFolder,
                         std::string& selectedFolder) override {
        folderDialogs.push_back({title, initialFolder});
        if (!folderAnswer)
            return 2;
        if (folderAnswer->result == 1)
            selectedFolder = folderAnswer->folder;
        return folderAnswer->result;
    }
    bool ShowJpegDialog(CJpegValues& values) override {
        jpegPresets.push_back(values);
        if (!jpegAnswer)
            return false;
        values = *jpegAnswer;
        return true;
    }
    bool ShowIconSetDialog(CIconSetValues& values) override {
        iconSetPresets.push_back(values);
        if (!iconSetScript.empty()) {
            const std::optional<CIconSetValues> next = iconSetScript.front();
            iconSetScript.pop_front();
            if (!next)
                return false;
            values = *next;
            return true;
        }
        if (!iconSetAnswer)
            return false;
        values = *iconSetAnswer;
        return true;
    }
    void ShowTextToCopy(const std::string& title, const std::string& text) override {
        textsToCopy.push_back({title, text});
    }
    void ShowStatusText(const std::string& text) override { statusTexts.push_back(text); }
    std::unique_ptr<CProgressWindow> CreateProgressWindow(CProgressWindow* pOwner) override {
        const int owner = pOwner ? static_cast<CLoggingProgressWindow*>(pOwner)->id() : 0;
        const int id = ++progressWindows;
        progressLog.push_back("create " + std::to_string(id) + " owner " + std::to_string(owner));
        return std::make_unique<CLoggingProgressWindow>(progressLog, id, cancelWork);
    }
    void EnableMainWindow(bool bEnable) override { mainWindowEnabled.push_back(bEnable); }

    void RedrawPreviewNow() override { ++redraws; }
    void FocusPreview() override { ++focusRequests; }
    void ProcessPendingEvents() override {
        ++eventPumps;
        if (onEvents)
            onEvents();
    }
    uint64_t TickCount() override { return clock += clockStep; }
    void CloseApplication() override { ++closeRequests; }

    std::vector<RecordedMessage> messages;
    std::deque<MessageAnswer> answers;
    std::deque<kit::Color> colors;         // answers of the colour dialog, in order
    std::vector<kit::Color> colorPresets;  // what each colour dialog was preset to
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
    std::vector<std::pair<long, long>>
        resamplePresets;  // the size each resample dialog opened with
    std::optional<CRotateValues> rotate;
    std::optional<CSizeSetValues> sizeSet;      // the size-set dialog's answer; none cancels
    std::vector<int> sizeSetPresets;            // the choice each size-set dialog opened on
    std::vector<CSizeSetValues> sizeSetOpened;  // all it opened with
    // File dialogs: what each opened with, and the scripted answer (none cancels).
    std::vector<CImportDialogFields> importDialogs;
    std::optional<CImportDialogFields> importAnswer;
    std::vector<CExportDialogFields> exportDialogs;
    std::optional<CExportDialogFields> exportAnswer;
    // Answers for the next export dialogs, in order, before exportAnswer (none cancels).
    std::deque<std::optional<CExportDialogFields>> exportScript;
    int encoderDialogs = 0;
    std::optional<int> encoderAnswer;
    struct FolderAnswer {
        int result;  // 1 chosen, -1 no file-system path, 2 cancelled
        std::string folder;
    };
    std::vector<std::pair<std::string, std::string>> folderDialogs;  // title, initial folder
    std::optional<FolderAnswer> folderAnswer;
    std::vector<CJpegValues> jpegPresets;
    std::optional<CJpegValues> jpegAnswer;
    std::vector<CIconSetValues> iconSetPresets;   // what each icon set dialog opened with
    std::optional<CIconSetValues> iconSetAnswer;  // its answer; none cancels
    // Answers for the next icon set dialogs, in order, before iconSetAnswer (none cancels).
    std::deque<std::optional<CIconSetValues>> iconSetScript;
    std::vector<std::pair<std::string, std::string>> textsToCopy;  // title, text
    int progressWindows = 0;
    std::vector<std::string> progressLog;
    // Every progress window with a Cancel button reports it pressed while this is set.
    bool cancelWork = false;
    std::vector<std::string> statusTexts;  // each status bar text, in order
    std::vector<bool> mainWindowEnabled;   // each EnableMainWindow call, in order
    int colorizeDialogs = 0;
    int redraws = 0;
    int focusRequests = 0;
    int eventPumps = 0;
    int closeRequests = 0;
    std::function<void()> onEvents;  // runs inside each ProcessPendingEvents
    uint64_t clock = 0;
    uint64_t clockStep = 50;
};
