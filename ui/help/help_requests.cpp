// Help requests: the location strings and commands of each request, and the viewer's
// handling of them (file, window type, page).
#include "ui/help/help_requests.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <map>

#include "io/program_folder.h"
#include "ui/help/chm_file.h"
#include "ui/help/help_window.h"

namespace {

std::string& HelpPathSetting() {
    // Stays empty until SetHelpPath is called, and HelpPath falls back to the program folder while
    // it is empty.
    static std::string path;
    return path;
}

// The open windows by window type (lower case); a window closed or gone with its
// owner leaves a null pointer.
std::map<std::string, QPointer<CHelpWindow>>& Windows() {
    static std::map<std::string, QPointer<CHelpWindow>> windows;
    return windows;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct Location {
    std::string file;
    std::string topic;
    std::string windowType;
};

Location ParseLocation(const std::string& location) {
    Location parsed;
    std::string rest = location;
    // The window type follows the last '>', and the topic follows the first "::" before it. For
    // example, "/h/x.chm::/a.htm#b>main" gives file "/h/x.chm", topic "/a.htm#b" and type "main".
    if (const size_t type = rest.rfind('>'); type != std::string::npos) {
        parsed.windowType = rest.substr(type + 1);
        rest.erase(type);
    }
    if (const size_t topic = rest.find("::"); topic != std::string::npos) {
        parsed.topic = rest.substr(topic + 2);
        rest.erase(topic);
    }
    parsed.file = rest;
    return parsed;
}

// One message naming the help file that cannot be read, over the requester's window.
void ReportUnreadable(QWidget* requester, const std::string& file) {
    // The message is modal and owned by the requester's top-level window. Plain text keeps a path
    // with '<' or '&' from being read as markup.
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Velmora"),
        QStringLiteral("The help file cannot be read:\n%1").arg(QString::fromStdString(file)),
        QMessageBox::Ok, requester ? requester->window() : nullptr);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void SetHelpPath(const std::string& path) {
    HelpPathSetting() = path;
}

std::string HelpPath() {
    // While no path is set, the file in the program folder is used.
    return HelpPathSetting().empty() ? GetProgramFolder() + "/Velmora.chm" : HelpPathSetting();
}

CHelpWindow* FindHelpWindow(const std::string& windowType) {
    // Keys are lower case, so window types match without regard to case, under the same key
    // ShowHelp stores. A closed window's QPointer reads as null here.
    const auto it = Windows().find(Lower(windowType));
    return it == Windows().end() ? nullptr : it->second.data();
}

CHelpWindow* ShowHelp(QWidget* requester, const std::string& location, int command, int data) {
    const Location parsed = ParseLocation(location);
    // The file is opened only to read its settings and is closed again. The window opens the file
    // for itself through UseFile.
    CChmFile file;
    if (!file.Open(parsed.file)) {
        ReportUnreadable(requester, parsed.file);
        return nullptr;
    }
    const ChmSystem system = file.System();
    // A type given in the location wins; otherwise the file's default window is used.
    const std::string windowType =
        parsed.windowType.empty() ? system.defaultWindow : parsed.windowType;

    std::string topic;
    // The topic comes from the context map. An id that is not in the map leaves the topic empty,
    // and the window then shows the missing-context note.
    if (command == HH_HELP_CONTEXT) {
        const std::map<uint32_t, std::string> map = file.ContextMap();
        const auto it = map.find(static_cast<uint32_t>(data));
        if (it != map.end())
            topic = ChmObjectPath(it->second);
    } else {
        const std::optional<ChmWindowType> type = file.WindowType(windowType);
        // Priority goes to the location's page, then the window type's default file, then the
        // #SYSTEM default topic.
        topic = !parsed.topic.empty()                ? parsed.topic
                : type && !type->defaultFile.empty() ? type->defaultFile
                                                     : system.defaultTopic;
        topic = ChmObjectPath(topic);
    }
    file.Close();

    QWidget* owner = requester ? requester->window() : nullptr;
    // operator[] adds a null entry for a new type, so each window type has at most one window.
    QPointer<CHelpWindow>& window = Windows()[Lower(windowType)];
    if (window && window->parentWidget() != owner) {
        // The window goes to its new owner; Qt hides it on the way.
        window->setParent(owner, window->windowFlags());
    }
    // Creates a window when none exists yet or the earlier one was closed.
    if (!window)
        window = new CHelpWindow(owner, windowType);
    if (!window->UseFile(parsed.file)) {
        // The QPointer in the map becomes null, so the next request for this type builds a fresh
        // window.
        delete window.data();
        ReportUnreadable(requester, parsed.file);
        return nullptr;
    }
    if (topic.empty())
        window->ShowMissingContext(data);
    else
        window->ShowTopic(topic);
    // Showing, raising and activating bring an already open window to the front.
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void ShowHelpContents(QWidget* requester) {
    // The overview page, shown in the main window type.
    ShowHelp(requester, HelpPath() + "::/Overview.htm>wnd_main", HH_DISPLAY_TOPIC, 0);
}

void ShowContextHelp(QWidget* requester, int contextId) {
    // The context window type, with the page found from the id.
    ShowHelp(requester, HelpPath() + ">wnd_context", HH_HELP_CONTEXT, contextId);
}

void ShowColorizeKeyHelp(QWidget* requester) {
    // No window type is given, so the file's default window is used.
    ShowHelp(requester, HelpPath(), HH_HELP_CONTEXT, HELP_COLORIZE);
}
