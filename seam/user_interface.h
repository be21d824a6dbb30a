// CUserInterface: the one seam through which the core asks or tells the person
// anything, and reaches the windows it does not own (the preview, the event loop).
// The Qt front end implements it with real dialogs, velmora-cli without questions,
// and the tests with a scripted fake.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "forms/colorize_values.h"
#include "forms/file_dialog_fields.h"
#include "forms/icon_set_values.h"
#include "forms/jpeg_values.h"
#include "forms/resample_fields.h"
#include "forms/rotate_values.h"
#include "forms/size_set_values.h"
#include "kit/color.h"
#include "seam/progress_window.h"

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

    // The colour dialog in its full form, preset to initial; false when cancelled.
    virtual bool ChooseColor(kit::Color initial, kit::Color& chosen) = 0;
    // The parameter dialogs, working on their value objects; false when cancelled.
    virtual bool ShowColorizeDialog(CColorizeValues& values) = 0;
    virtual bool ShowResampleDialog(CResampleFields& fields) = 0;
    virtual bool ShowRotateDialog(CRotateValues& values) = 0;
    // Create Icon Sizes; a front end without the dialog answers Cancel.
    virtual bool ShowSizeSetDialog(CSizeSetValues& values) { return (void)values, false; }

    // The file dialogs of the import and the multi-page export; false when cancelled.
    virtual bool ShowImportDialog(CImportDialogFields& fields) = 0;
    virtual bool ShowExportDialog(CExportDialogFields& fields) = 0;
    // The encoder list (opening on GetInitialEncoderSelection); on OK nEncoder is the
    // chosen 0-based index. False when cancelled.
    virtual bool ShowEncoderDialog(int& nEncoder) = 0;
    // The folder chooser: 1 with selectedFolder set when a folder was chosen, -1 when
    // the chosen item has no file-system path, 2 when cancelled.
    virtual int ShowFolderDialog(const std::string& title, const std::string& initialFolder,
                                 std::string& selectedFolder) = 0;
    virtual bool ShowJpegDialog(CJpegValues& values) = 0;
    // The "Export Icon Set" dialog; false when cancelled (the default: no dialog).
    virtual bool ShowIconSetDialog(CIconSetValues& values) {
        (void)values;
        return false;
    }
    // Shows text that can be selected and copied, read-only, with a title.
    virtual void ShowTextToCopy(const std::string& title, const std::string& text) {
        (void)title;
        (void)text;
    }

    // Tells in the main window's status bar what was just done ("Exported ...").
    virtual void ShowStatusText(const std::string& text) { (void)text; }

    // Creates a progress window, shown at once, owned by pOwner or, when none, by the
    // main window. Destroying the object destroys the window.
    virtual std::unique_ptr<CProgressWindow> CreateProgressWindow(CProgressWindow* pOwner) = 0;
    // The progress window of long work that can stop early: owned by the main window,
    // with a Cancel button (CProgressWindow::ShowCancel). A front end may show it only
    // once the work has run for a moment.
    virtual std::unique_ptr<CProgressWindow> CreateCancellableProgressWindow() {
        std::unique_ptr<CProgressWindow> window = CreateProgressWindow(nullptr);
        window->ShowCancel();
        return window;
    }
    // Enables or disables input to the main window.
    virtual void EnableMainWindow(bool bEnable) = 0;

    // Redraws the preview pane at once, and gives it the keyboard focus.
    virtual void RedrawPreviewNow() = 0;
    virtual void FocusPreview() = 0;

    // Handles every pending window event (the nested loops of long commands).
    virtual void ProcessPendingEvents() = 0;
    // Whether there are window events to handle while long work runs: without them (a
    // terminal) the work runs on the calling thread, which costs no thread to start.
    virtual bool HandlesEvents() const { return true; }
    // Like ProcessPendingEvents, but when nothing is pending it sleeps until an event
    // arrives or nMaxMilliseconds have passed: loops that animate use it so that they
    // never keep a processor busy while they wait.
    virtual void WaitForEvents(uint64_t nMaxMilliseconds) {
        (void)nMaxMilliseconds;
        ProcessPendingEvents();
    }
    // A millisecond clock for the loops that animate.
    virtual uint64_t TickCount() = 0;
    // Closes the main window and ends the program (a close that was deferred).
    virtual void CloseApplication() = 0;
};
