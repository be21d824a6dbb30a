// The main window: creation, the command machinery, status prompts, dropped files,
// the close hand-shake and the end of the window.
#include "app/main_window.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cstring>
#include <new>

#include "app/command_table.h"
#include "app/digit_keys.h"
#include "app/lock_indicators.h"
#include "app/split_bar.h"
#include "io/export_pipeline.h"
#include "io/import_pipeline.h"
#include "io/psd_conversion.h"
#include "kit/color_profile.h"
#include "settings/setting_keys.h"
#include "ui/console/console_window.h"
#include "ui/list/icon_view.h"
#include "ui/pictures/artwork.h"
#include "ui/seam/qt_user_interface.h"

namespace {

// The message pane shows this whenever no status tip applies, and again when the hot-spot mode
// ends.
constexpr const char* kIdleText = "Press F1 for help";

// The menu text's part before its tab is what Qt shows as text; the part after it is
// shown as the key text, as the menu resource spells it.
QString MenuText(const char* text) {
    // A null text becomes an empty string.
    return QString::fromUtf8(text ? text : "");
}

// The bindings are separated by "|", and each one becomes its own shortcut. Given
// "Ctrl+S|Shift+1", this returns only Ctrl+S and sets hasDigitKey, because Shift+1 is matched by
// HandleDigitKey instead.
QList<QKeySequence> ParseKeys(const char* keys, bool& hasDigitKey) {
    QList<QKeySequence> sequences;
    hasDigitKey = false;
    if (!keys)
        return sequences;
    for (const QString& key : QString::fromLatin1(keys).split(QLatin1Char('|'))) {
        // Shift or Ctrl with a digit is bound to the key itself (DigitOfKey).
        const QString last = key.section(QLatin1Char('+'), -1);
        // Only the prefix and the last part after "+" are tested. Any Shift or Ctrl binding whose
        // last part is a single digit is kept out of the QAction shortcuts.
        if ((key.startsWith(QLatin1String("Shift+")) || key.startsWith(QLatin1String("Ctrl+"))) &&
            last.size() == 1 && last[0].isDigit()) {
            hasDigitKey = true;
            continue;
        }
        // PortableText reads the modifier names in English, whatever the locale.
        sequences << QKeySequence::fromString(key, QKeySequence::PortableText);
    }
    return sequences;
}

// The exclusive group of a choice (a radio mark in menus), made on first use.
QActionGroup* ChoiceGroup(std::map<std::string, QActionGroup*>& groups, const char* name,
                          QObject* owner) {
    // operator[] inserts a null entry for a new name, so the group is made once for each name
    // within one groups map. Menu-bar actions and context-menu items each get their own map.
    QActionGroup*& group = groups[name];
    if (!group) {
        // The owner parents the group, so it goes away with the window or with the context menu's
        // root.
        group = new QActionGroup(owner);
        // No choice may be checked (several rows selected): the check rules decide.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    return group;
}

}  // namespace

// The settings are read before OnCreate because the preview built there takes m_background by
// reference, and the first UpdateCommandUI reads the options.
CMWnd::CMWnd(std::string programFolder) : m_strProgramFolder(std::move(programFolder)) {
    m_background.m_nBackgroundMode = ReadSetting(settings_keys::kBackgroundMode);
    m_background.m_clrBackground = static_cast<kit::Color>(ReadSetting(settings_keys::kBackColor));
    m_options.m_bDontExportInvalid = ReadSetting(settings_keys::kDontExportInvalid);
    // The PNG options are stored as 0 or 1, whatever number the setting holds.
    m_options.m_bPngEntriesAll = ReadSetting(settings_keys::kPngEntriesAll) ? 1 : 0;
    m_options.m_bPngSmallest = ReadSetting(settings_keys::kPngSmallest) ? 1 : 0;
    kit::color::setConvertToSrgb(ReadSetting(settings_keys::kConvertColors) != 0);
    m_flags.m_bBusy = 0;
    m_options.m_bMultiPage = 0;
    setWindowTitle(QStringLiteral("Velmora"));
    setWindowIcon(ApplicationIcon());
    OnCreate();
}

// The idle hook and the application-wide filter are removed first, so no rule update or key
// handling reaches a window that is being torn down. OnDestroy does nothing if a close already ran
// it.
CMWnd::~CMWnd() {
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    qApp->removeEventFilter(this);
    OnDestroy();
}

// The order matters. The panes come first because the command rules read them. The actions come
// before the menus and toolbar, which look them up in m_actions. The toolbar and status bar must
// exist before their visibility settings and UpdateCommandUI use them.
void CMWnd::OnCreate() {
    OnCreateClient();
    BuildActions();
    BuildMenus();
    BuildToolBar();
    m_pToolBar->setVisible(ReadSetting(settings_keys::kToolbar) != 0);
    BuildStatusBar();
    statusBar()->setVisible(ReadSetting(settings_keys::kStatusBar) != 0);
    setAcceptDrops(true);
    m_options.m_nJpegCompression = ReadSetting(settings_keys::kJpegCompression);
    m_options.m_nJpegOptions = static_cast<uint32_t>(ReadSetting(settings_keys::kJpegOptions));
    setMinimumSize(548, 473);

    // The toolbar's rules run whenever the event loop is about to wait: when idle.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &CMWnd::UpdateCommandUI);
    // An application-wide filter sees key presses for every widget, including the ones inside the
    // panes. The handlers check that the widget belongs to this window.
    qApp->installEventFilter(this);
    // The enable and check states are set once before the window is first shown.
    UpdateCommandUI();
}

// Stretch factors 0 and 1 make resizing grow the list and not the preview. The sizes 100 and 1000
// only set the starting ratio.
void CMWnd::OnCreateClient() {
    m_pSplitter = new CSplitterWndEx(this);
    m_pList = new CIconView(m_images, m_flags);
    m_pPreview = new CIconEditor(m_images, *m_pList, m_background);
    m_pSplitter->addWidget(m_pPreview);
    m_pSplitter->addWidget(m_pList);
    m_pSplitter->setStretchFactor(0, 0);
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({100, 1000});
    setCentralWidget(m_pSplitter);
    // Names for screen readers where no label or text gives one.
    m_pSplitter->setAccessibleName(QStringLiteral("Preview and image list"));
    m_pList->setAccessibleName(QStringLiteral("Images"));

    // The user-interface object reaches back into the window through these callbacks: closing from
    // inside work, and status text.
    m_pUi = std::make_unique<CQtUserInterface>(this, m_pPreview);
    m_pUi->m_onCloseApplication = [this] { CloseApplicationDirect(); };
    m_pUi->m_onStatusText = [this](const QString& text) { ShowMessage(text); };
    m_pPreview->SetUserInterface(*m_pUi);
    m_pList->SetUserInterface(*m_pUi);
    m_pList->SetPreviewRedraw([this] { m_pPreview->RedrawNow(); });
    // The rules are refreshed before the menu is built, because MakeContextMenu copies each
    // action's current enabled and checked state. exec blocks until the menu closes, and the
    // returned menu is destroyed right after.
    connect(m_pList, &CIconView::ContextMenuRequested, this,
            [this](const QPoint& at, bool withItems) {
                UpdateCommandUI();
                MakeContextMenu(withItems)->exec(at);
            });
    connect(m_pPreview, &CIconEditor::ReadOut, this, &CMWnd::ShowMessage);
    connect(m_pPreview, &CIconEditor::HotSpotModeEnded, this,
            [this] { ShowMessage(QString::fromLatin1(kIdleText)); });

    // The runner, its consumer, the console window they write into (hidden), and the
    // pipelines of the import and the export.
    m_pConsole = new CConsole(m_spawn, m_psdConsumer, this);
    m_psdConsumer.m_pSpawn = &m_spawn;
    m_psdConsumer.m_pConsole = m_pConsole;
    m_pPsd = std::make_unique<CPsdConversion>(m_spawn, m_psdConsumer, m_flags, *m_pUi,
                                              m_strProgramFolder);
    m_pImport =
        std::make_unique<CImportPipeline>(m_images, *m_pList, *m_pUi, m_flags, *m_pPsd, m_pConsole);
    m_pExport = std::make_unique<CExportPipeline>(m_images, *m_pUi, m_options);
    m_pExport->SetFrameFlags(&m_flags);

    // Both views get their initial update; the preview is the active pane.
    m_pPreview->OnInitialUpdate();
    // These filters feed the MouseButtonPress case of eventFilter. The list's clicks arrive on its
    // viewport, which is why the viewport is watched as well as the list.
    m_pPreview->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);
    m_pList->installEventFilter(this);
    m_bListActive = false;
}

// Each row of the command table gets one QAction, stored in m_actions under its id, with the id
// also kept in its data. A command is checkable when it has a check rule. Triggering always goes
// through RunCommand, which checks the enable rule again.
void CMWnd::BuildActions() {
    std::map<std::string, QActionGroup*> groups;
    for (const CCommand& command : GetCommandTable()) {
        auto* action = new QAction(MenuText(command.pszText), this);
        bool hasDigitKey = false;
        action->setShortcuts(ParseKeys(command.pszKeys, hasDigitKey));
        // WindowShortcut makes the shortcut active in any widget of this window.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setStatusTip(QString::fromUtf8(command.pszPrompt ? command.pszPrompt : ""));
        if (command.pszTooltip)
            action->setToolTip(QString::fromUtf8(command.pszTooltip));
        action->setCheckable(command.check != CheckRule::None);
        action->setIconVisibleInMenu(false);
        action->setData(command.nId);
        if (command.pszChoiceGroup)
            ChoiceGroup(groups, command.pszChoiceGroup, this)->addAction(action);
        const int id = command.nId;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        // Key-only commands live on the window itself.
        if (!command.pszMenu)
            addAction(action);
        m_actions[id] = action;
    }
}

// Menu paths use "|" between levels. For "File|Recent", menuFor makes "File" first, then adds
// "Recent" to it under the title after the last "|". A path missing from the menu order gets no
// separator, because operator[] yields false.
void CMWnd::BuildMenus() {
    std::map<std::string, QMenu*> menus;
    // Creates the menus in menu-bar order; each submenu goes into its parent where
    // its first command falls, so the table's order places it.
    std::map<std::string, bool> separatorBefore;
    for (const CMenuEntry& menu : GetMenuOrder())
        separatorBefore[menu.pszPath] = menu.bSeparatorBefore;
    // The lambda is passed itself as self so that it can recurse to create parent menus.
    auto menuFor = [&](const std::string& path, auto&& self) -> QMenu* {
        auto found = menus.find(path);
        if (found != menus.end())
            return found->second;
        const size_t bar = path.rfind('|');
        QMenu* menu = nullptr;
        const QString title =
            QString::fromStdString(bar == std::string::npos ? path : path.substr(bar + 1));
        if (bar == std::string::npos) {
            menu = menuBar()->addMenu(title);
        } else {
            QMenu* parent = self(path.substr(0, bar), self);
            if (separatorBefore[path])
                parent->addSeparator();
            menu = parent->addMenu(title);
        }
        // Each menu refreshes the enable and check rules just before it opens.
        connect(menu, &QMenu::aboutToShow, this, &CMWnd::UpdateCommandUI);
        menus[path] = menu;
        return menu;
    };
    // The top-level menus first, in their order, so that an empty one keeps its place.
    for (const CMenuEntry& menu : GetMenuOrder())
        if (!std::strchr(menu.pszPath, '|'))
            menuFor(menu.pszPath, menuFor);
    // Commands are added in table order. A submenu is created when the first command that names it
    // is reached.
    for (const CCommand& command : GetCommandTable()) {
        if (!command.pszMenu)
            continue;
        QMenu* menu = menuFor(command.pszMenu, menuFor);
        if (command.bSeparatorBefore)
            menu->addSeparator();
        menu->addAction(m_actions[command.nId]);
    }
}

// The toolbar shares the menu's QAction objects, so enabled and checked states always match
// between the two.
void CMWnd::BuildToolBar() {
    m_pToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_pToolBar->setObjectName(QStringLiteral("toolbar"));
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setIconSize(QSize(48, 48));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const CToolbarButton& button : GetToolbarButtons()) {
        QAction* action = m_actions[button.nId];
        action->setIcon(ToolbarIcon(button.pszPicture));
        action->setIconText(QString::fromUtf8(button.pszLabel));
        m_pToolBar->addAction(action);
        if (auto* tool = qobject_cast<QToolButton*>(m_pToolBar->widgetForAction(action)))
            tool->setMinimumSize(57, 74);
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
}

// A stretch of 1 gives the message pane the free width. A minimum width of 1 keeps a long message
// from widening the window. The lock panes sit to its right as permanent widgets.
void CMWnd::BuildStatusBar() {
    m_pMessagePane = new QLabel(QString::fromLatin1(kIdleText));
    m_pMessagePane->setTextFormat(Qt::PlainText);
    m_pMessagePane->setMinimumWidth(1);
    statusBar()->addWidget(m_pMessagePane, 1);
    m_pIndicators = new CLockIndicators(statusBar());
}

// Unlike m_actions[], this returns null for an unknown id and does not insert an entry.
QAction* CMWnd::Action(int nId) const {
    const auto found = m_actions.find(nId);
    return found == m_actions.end() ? nullptr : found->second;
}

QString CMWnd::MessageText() const {
    return m_pMessagePane->text();
}

// repaint draws the text at once, so a message set in the middle of long work appears before
// control returns to the event loop.
void CMWnd::ShowMessage(const QString& text) {
    m_pMessagePane->setText(text);
    m_pMessagePane->repaint();
}

// This takes a snapshot of everything the enable and check rules read. The const_cast is there
// because GetCurrentImage is not const. Items count as locked while work is busy, while the
// threshold preview runs, or after OnDestroy.
CCommandState CMWnd::GatherCommandState() const {
    CCommandState state;
    state.nRowCount = m_pList->GetRowCount();
    state.nSelectedCount = m_pList->GetSelectedCount();
    state.pCurrent = const_cast<CImageCollection&>(m_images).GetCurrentImage(*m_pList);
    state.bUndoAvailable = m_images.CanUndo();
    state.bListActive = m_bListActive;
    state.bItemsLocked = m_flags.m_bBusy || m_pPreview->State().m_bThresholdRunning || m_bDestroyed;
    state.bSplitting = m_pSplitter->IsSplitting();
    state.bMultiPage = m_options.m_bMultiPage;
    state.bDontExportInvalid = m_options.m_bDontExportInvalid;
    state.bPngEntriesAll = m_options.m_bPngEntriesAll;
    state.bPngSmallest = m_options.m_bPngSmallest;
    state.bConvertColors = kit::color::convertToSrgb() ? 1 : 0;
    state.bAntiAlias = m_pPreview->IsAntiAlias() ? 1 : 0;
    // isHidden reflects an explicit hide and not whether the window is on screen yet, so the
    // answer is right before the window is first shown.
    state.bToolbarVisible = !m_pToolBar->isHidden();
    state.bStatusBarVisible = !statusBar()->isHidden();
    state.nBackgroundMode = m_background.m_nBackgroundMode;
    return state;
}

// After OnDestroy the panes are emptied, so the rules are not evaluated any more. A command with
// neither an operation mask nor a handler stays disabled whatever its rule says.
void CMWnd::UpdateCommandUI() {
    if (m_bDestroyed)
        return;
    const CCommandState state = GatherCommandState();
    for (const CCommand& command : GetCommandTable()) {
        QAction* action = m_actions[command.nId];
        const bool handled = command.opMask != 0 || command.handler != nullptr;
        action->setEnabled(handled &&
                           IsCommandEnabled(command.enable, command.bChangesItems, state));
        if (command.check != CheckRule::None)
            action->setChecked(IsCommandChecked(command.check, state));
    }
}

// The rules are refreshed before the check, so a shortcut or a queued context-menu item cannot run
// a command that has become disabled. A command with an operation mask goes to the preview with
// its direction. Otherwise its member handler runs.
bool CMWnd::RunCommand(int nId) {
    const CCommand* command = FindCommand(nId);
    QAction* action = Action(nId);
    if (!command || !action)
        return false;
    UpdateCommandUI();
    if (!action->isEnabled())
        return false;
    if (command->opMask != 0) {
        const uint32_t mask = command->opMask;
        const int direction = command->opDirection;
        Guarded([this, mask, direction] { m_pPreview->ApplyOperation(mask, direction); });
    } else if (command->handler) {
        const CommandHandler handler = command->handler;
        Guarded([this, handler] { (this->*handler)(); });
    }
    // A close asked for while long work ran stopped that work; it is carried out now.
    if (m_flags.m_bCloseRequested && !m_flags.m_bBusy && !m_bClosingDirect) {
        CloseApplicationDirect();
        return true;
    }
    UpdateCommandUI();
    return true;
}

// std::bad_alloc is caught first because it also derives from std::exception. Exceptions that do
// not derive from std::exception are not caught here.
void CMWnd::Guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        m_pUi->MessageBox("There is not enough memory to finish this command.", "Error",
                          MessageIcon::Stop, MessageButtons::Ok);
    } catch (const std::exception& e) {
        m_pUi->MessageBox(e.what(), "Error", MessageIcon::Stop, MessageButtons::Ok);
    }
}

// The items are new actions that copy the state of the window's actions, so checking one here does
// not toggle a menu-bar action directly. Submenus and choice groups are children of root and are
// freed with it.
std::unique_ptr<QMenu> CMWnd::MakeContextMenu(bool bWithItems) {
    auto root = std::make_unique<QMenu>(this);
    std::map<std::string, QMenu*> submenus;
    std::map<std::string, QActionGroup*> groups;
    // A path is walked one level at a time with cumulative keys. "A|B" makes or reuses "A" under
    // root, then "A|B" under "A", so entries that share a prefix share submenus.
    auto menuFor = [&](const char* path) -> QMenu* {
        if (!path)
            return root.get();
        const std::string key(path);
        if (auto found = submenus.find(key); found != submenus.end())
            return found->second;
        QMenu* parent = root.get();
        size_t start = 0;
        std::string sofar;
        while (true) {
            const size_t bar = key.find('|', start);
            const std::string part =
                key.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            sofar += (sofar.empty() ? "" : "|") + part;
            auto found = submenus.find(sofar);
            if (found == submenus.end())
                found =
                    submenus.emplace(sofar, parent->addMenu(QString::fromStdString(part))).first;
            parent = found->second;
            if (bar == std::string::npos)
                return parent;
            start = bar + 1;
        }
    };
    for (const CContextEntry& entry :
         bWithItems ? GetContextMenuWithItems() : GetContextMenuNoItems()) {
        QMenu* menu = menuFor(entry.pszSubmenu);
        // An entry with id 0 is a separator.
        if (entry.nId == 0) {
            menu->addSeparator();
            continue;
        }
        const QAction* command = m_actions[entry.nId];
        QAction* item = menu->addAction(QString::fromUtf8(entry.pszText));
        item->setEnabled(command->isEnabled());
        item->setCheckable(command->isCheckable());
        item->setChecked(command->isChecked());
        item->setStatusTip(command->statusTip());
        if (const CCommand* record = FindCommand(entry.nId); record && record->pszChoiceGroup)
            ChoiceGroup(groups, record->pszChoiceGroup, root.get())->addAction(item);
        const int id = entry.nId;
        // The connection is queued so that the command runs after exec has returned and the menu
        // is gone.
        connect(
            item, &QAction::triggered, this, [this, id] { RunCommand(id); }, Qt::QueuedConnection);
    }
    return root;
}

void CMWnd::SetListActive(bool bList) {
    m_bListActive = bList;
}

void CMWnd::RefreshList() {
    m_pList->RefreshList();
}

void CMWnd::ImportFiles(const std::vector<std::string>& paths) {
    // An empty list does nothing, and the rules are not refreshed.
    if (paths.empty())
        return;
    Guarded([this, &paths] { m_pImport->ImportFiles(paths); });
    UpdateCommandUI();
}

// A status tip comes from a hovered action. An empty tip, sent when the pointer leaves an item,
// brings the idle text back. The event is consumed so that QMainWindow does not show the tip as a
// temporary status-bar message over the pane.
bool CMWnd::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        ShowMessage(tip.isEmpty() ? QString::fromLatin1(kIdleText) : tip);
        return true;
    }
    return QMainWindow::event(event);
}

bool CMWnd::HandleDigitKey(QObject* watched, QKeyEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Digit keys are ignored while a modal dialog or popup is active, and for widgets of other
    // windows.
    if (!widget || widget->window() != this || QApplication::activeModalWidget() ||
        QApplication::activePopupWidget())
        return false;
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Exactly Shift or exactly Ctrl is required, so Ctrl+Shift+1 is not matched. Keypad keys fall
    // out later in DigitOfKey.
    if (modifiers != Qt::ShiftModifier && modifiers != Qt::ControlModifier)
        return false;
    const int digit = DigitOfKey(*event);
    if (digit == 0)
        return false;
    // On a French layout, Ctrl with the top-row key of 2 gives "Ctrl+2". The first command whose
    // key list contains that exact text is run.
    const QString wanted =
        QStringLiteral("%1+%2").arg(modifiers == Qt::ShiftModifier ? "Shift" : "Ctrl").arg(digit);
    for (const CCommand& command : GetCommandTable()) {
        if (!command.pszKeys)
            continue;
        if (QString::fromLatin1(command.pszKeys).split(QLatin1Char('|')).contains(wanted)) {
            RunCommand(command.nId);
            // The key is consumed even if RunCommand refuses the command, so it is not also typed
            // into a widget.
            return true;
        }
    }
    return false;
}

bool CMWnd::EndThresholdByKey(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!m_pPreview->State().m_bThresholdRunning || !widget || widget->window() != this)
        return false;
    // Any key ends the threshold preview, and no command runs from it: the shortcut is
    // taken from the key bindings, and the key itself goes nowhere else. A modifier
    // begins a combination (Ctrl+P ends the preview as one key): it ends the preview
    // when released with no other key pressed meanwhile.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // This is only called for ShortcutOverride, KeyPress and KeyRelease, all of which are
    // QKeyEvent.
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool modifier = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                          key == Qt::Key_Meta || key == Qt::Key_AltGr;
    if (event->type() == QEvent::KeyPress && modifier) {
        m_bLoneModifier = true;
        return true;
    }
    // Ctrl down sets the flag. P down then ends the preview and clears it, and the later releases
    // are swallowed. Shift down and up with nothing between ends the preview on the release. A
    // release without the flag is only swallowed.
    if (event->type() == QEvent::KeyPress || m_bLoneModifier) {
        m_bLoneModifier = false;
        m_pPreview->EndInteractiveModes();
    }
    return true;
}

bool CMWnd::eventFilter(QObject* watched, QEvent* event) {
    // All three key event types pass through EndThresholdByKey first, so while the threshold
    // preview runs no key reaches digit handling or any widget.
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            if (EndThresholdByKey(watched, event))
                return true;
            break;
        case QEvent::KeyRelease:
            if (EndThresholdByKey(watched, event))
                return true;
            break;
        case QEvent::KeyPress:
            if (EndThresholdByKey(watched, event))
                return true;
            if (HandleDigitKey(watched, static_cast<QKeyEvent*>(event)))
                return true;
            break;
        case QEvent::MouseButtonPress:
            // A click in a pane makes it the active one.
            if (watched == m_pPreview)
                SetListActive(false);
            else if (watched == m_pList->viewport() || watched == m_pList)
                SetListActive(true);
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMWnd::dragEnterEvent(QDragEnterEvent* event) {
    // A drag is accepted only if it carries URLs and the items are not locked.
    if (event->mimeData()->hasUrls() && !GatherCommandState().bItemsLocked)
        event->acceptProposedAction();
}

void CMWnd::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    // The lock is checked again on drop. URLs that are not local files give an empty path and are
    // dropped from the list.
    OnDropFiles(event->mimeData()->urls());
}

void CMWnd::OnDropFiles(const QList<QUrl>& urls) {
    std::vector<std::string> paths;
    for (const QUrl& url : urls) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            paths.push_back(path.toStdString());
    }
    if (!GatherCommandState().bItemsLocked)
        ImportFiles(paths);
}

void CMWnd::closeEvent(QCloseEvent* event) {
    // A close started by CloseApplicationDirect, or one that follows OnDestroy, goes straight
    // through.
    if (m_bClosingDirect || m_bDestroyed) {
        event->accept();
        return;
    }
    // While an import runs the close is only recorded; the import closes the program.
    if (DeferCloseWhileBusy(m_flags, m_psdConsumer.m_bConverterRunning)) {
        event->ignore();
        return;
    }
    // During the threshold preview the close ends it; the edit closes the program.
    CPreviewState& preview = m_pPreview->State();
    // The threshold flag is cleared, and the close is marked to follow once the threshold edit
    // finishes.
    if (preview.m_bThresholdRunning) {
        preview.m_bThresholdRunning = 0;
        preview.m_bCloseAfterThreshold = 1;
        event->ignore();
        return;
    }
    // A normal close writes the view settings, then ends the window, which empties the items and
    // writes the geometry.
    WriteCloseSettings();
    OnDestroy();
    event->accept();
}

void CMWnd::WriteCloseSettings() {
    WriteSetting(settings_keys::kToolbar, m_pToolBar->isHidden() ? 0 : 1);
    WriteSetting(settings_keys::kStatusBar, statusBar()->isHidden() ? 0 : 1);
    WriteSetting(settings_keys::kBackgroundMode, m_background.m_nBackgroundMode);
    WriteSetting(settings_keys::kBackColor, static_cast<int>(m_background.m_clrBackground));
}

void CMWnd::OnDestroy() {
    // Runs once. The threshold flag is cleared first, the list rows are removed before the images
    // and undo images, and the geometry is read before anything is written.
    if (m_bDestroyed)
        return;
    m_bDestroyed = true;
    m_pPreview->State().m_bThresholdRunning = 0;
    m_pList->DeleteAllRows();
    CImageCollection::RemoveAllImages(m_images.m_arrImages);
    CImageCollection::RemoveAllImages(m_images.m_arrUndo);
    const QRect outer = frameGeometry();
    WriteSetting(settings_keys::kDontExportInvalid, m_options.m_bDontExportInvalid);
    // "dei" is written either way. A maximized window writes no position or size, so the earlier
    // normal geometry stays in the settings.
    if (isMaximized())
        return;
    // The position is that of the frame, including the title bar.
    WriteSetting(settings_keys::kWindowX, outer.left());
    WriteSetting(settings_keys::kWindowY, outer.top());
    // The window's own size, which is what the next start gives it back.
    WriteSetting(settings_keys::kWindowWidth, width());
    WriteSetting(settings_keys::kWindowHeight, height());
}

void CMWnd::CloseApplicationDirect() {
    // Runs once. m_bClosingDirect also makes closeEvent accept at once and stops RunCommand from
    // starting another close.
    if (m_bClosingDirect)
        return;
    m_bClosingDirect = true;
    // Only a close the person asked for (during an import or the threshold preview)
    // ends up here: its settings are written as a normal close writes them.
    WriteCloseSettings();
    // The work that asked is still on the stack: end once it has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // close() reaches closeEvent, which now accepts because m_bClosingDirect is set.
            // OnDestroy has already run, so its guard makes the second call do nothing.
            OnDestroy();
            close();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}
