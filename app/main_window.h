// CMWnd: the main window. Owns the program's state for the whole run (the items and
// their undo store, the export options, the preview background, the busy and close
// hand-shake, the process runner, its consumer and the console window), builds the
// toolbar, menus, status bar and the two panes from the command table, routes every
// command with its enable and check rules, and closes in order, writing its settings.
#pragma once

#include <QMainWindow>
#include <QUrl>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/command_rules.h"
#include "forms/icon_set_values.h"
#include "io/export_options.h"
#include "model/image_collection.h"
#include "seam/frame_flags.h"
#include "spawn/psd_spawn_consumer.h"
#include "spawn/spawn.h"
#include "ui/preview/icon_editor.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class CConsole;
class CTestIconWindow;
class CExportPipeline;
class CIconView;
class CImportPipeline;
class CLockIndicators;
class CPsdConversion;
class CQtUserInterface;
class CSplitterWndEx;

class CMWnd : public QMainWindow {
    Q_OBJECT

public:
    // programFolder: where the converter and the program's files are.
    explicit CMWnd(std::string programFolder);
    ~CMWnd() override;

    // Commands (the command table names them).
    void OnImport();
    void OnExport();
    void OnExportIconSet();
    void OnExportCursor();
    void OnExportAnimatedCursor();
    void OnSetHotSpot();
    void OnMultiPage();
    void OnDontExportInvalid();
    void OnJpegSettings();
    void OnAppExit();
    void OnUndo();
    void OnRemoveItems();
    void OnSelectAll();
    void OnResize();
    void OnZoom1();
    void OnZoom2();
    void OnZoom3();
    void OnZoom4();
    void OnAntiAlias();
    void OnRotate();
    void OnPngEntriesAll();
    void OnPngSmallest();
    void OnConvertColors();
    void OnCreateIconSizes();
    void OnPickTransparent();
    void OnPalette();
    void OnHelpBitDepth();
    void OnHelpTransparent();
    void OnHelpThreshold();
    void OnViewToolbar();
    void OnViewStatusBar();
    void OnWindowSplit();
    void OnConsole();
    void OnTestIcon();
    void OnBackgroundPattern();
    void OnBackgroundColor();
    void OnBackgroundEdit();
    void OnHelpFinder();
    void OnAppAbout();
    void OnFileNew();
    void OnNextPane();
    void OnPrevPane();

    // Sorts the collection and rebuilds the list's rows.
    void RefreshList();
    // Imports the paths as dropped files are imported.
    void ImportFiles(const std::vector<std::string>& paths);
    // Files dropped on the window: the local files among them, in drop order.
    void OnDropFiles(const QList<QUrl>& urls);

    // Carries out a command if its rule enables it now; false when it did not run.
    bool RunCommand(int nId);
    // Evaluates every command's enable and check rule.
    void UpdateCommandUI();
    CCommandState GatherCommandState() const;

    QAction* Action(int nId) const;
    CIconEditor* Preview() const { return m_pPreview; }
    CIconView* List() const { return m_pList; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    CImageCollection& Images() { return m_images; }
    CFrameFlags& Flags() { return m_flags; }
    CExportOptions& ExportOptions() { return m_options; }
    CPreviewBackground& Background() { return m_background; }
    CQtUserInterface& UserInterface() { return *m_pUi; }
    CConsole* Console() const { return m_pConsole; }
    CTestIconWindow* TestIcon() const { return m_pTestIcon; }
    CSpawn& Runner() { return m_spawn; }
    // The status bar's message pane text.
    QString MessageText() const;
    // The list is the active pane (clicked, or reached with F6).
    bool IsListActive() const { return m_bListActive; }
    void SetListActive(bool bList);
    // The context menu of the list, built for the current selection.
    std::unique_ptr<QMenu> MakeContextMenu(bool bWithItems);

    // Writes the settings of a normal close (toolbar, status bar, background).
    void WriteCloseSettings();
    // The end of the window: empties the items, writes "dei" and the geometry. Once.
    void OnDestroy();
    // Closes from inside running work (a close recorded during an import or the
    // threshold preview): the close settings, then the end of the window and of the
    // program, once the work has returned to the event loop.
    void CloseApplicationDirect();
    bool IsDestroyed() const { return m_bDestroyed; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void OnCreate();
    void OnCreateClient();
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    // Runs a handler, reporting an error that escapes it as the framework would.
    void Guarded(const std::function<void()>& work);
    void ShowMessage(const QString& text);
    bool HandleDigitKey(QObject* watched, class QKeyEvent* event);
    // While the threshold preview runs: a key ends it and runs nothing.
    bool EndThresholdByKey(QObject* watched, QEvent* event);

    CImageCollection m_images;
    CExportOptions m_options;
    CIconSetValues m_iconSetValues;  // the icon set dialog's values, kept for the next run
    CFrameFlags m_flags;
    CPSDSpawnConsumer m_psdConsumer;
    CSpawn m_spawn;
    CPreviewBackground m_background;
    std::string m_strProgramFolder;

    CSplitterWndEx* m_pSplitter = nullptr;
    CIconEditor* m_pPreview = nullptr;
    CIconView* m_pList = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pMessagePane = nullptr;
    CLockIndicators* m_pIndicators = nullptr;
    // The console window, hidden until View > Console; the runner's output goes there.
    CConsole* m_pConsole = nullptr;
    // The Test Icon window, made the first time View > Test Icon opens it.
    CTestIconWindow* m_pTestIcon = nullptr;
    std::unique_ptr<CQtUserInterface> m_pUi;
    std::unique_ptr<CPsdConversion> m_pPsd;
    std::unique_ptr<CImportPipeline> m_pImport;
    std::unique_ptr<CExportPipeline> m_pExport;
    std::map<int, QAction*> m_actions;
    bool m_bListActive = false;
    bool m_bDestroyed = false;
    bool m_bClosingDirect = false;
    // During the threshold preview: a modifier is down with no other key yet.
    bool m_bLoneModifier = false;
};
