// CHelpWindow: a window of the help viewer, one per window type of the help file. Its
// title, size and panes follow the type as the file defines it: the main type
// (wnd_main) has the contents and the index beside the page, the context type
// (wnd_context) the page alone. Back, Forward and Home are on its toolbar as the type
// asks.
#pragma once

#include <QWidget>
#include <string>

#include "ui/help/chm_file.h"

class CChmBrowser;
class QAction;
class QLineEdit;
class QListWidget;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;
struct ChmSitemapEntry;

class CHelpWindow : public QWidget {
    Q_OBJECT

public:
    // owner: the window the help belongs to (it stays above it and goes with it).
    CHelpWindow(QWidget* owner, std::string windowType);

    const std::string& WindowType() const { return m_strWindowType; }
    const std::string& FilePath() const { return m_file.Path(); }

    // Reads the help file at path (again when it changed) and sets the window up as its
    // window type says. False when the file cannot be read.
    bool UseFile(const std::string& path);
    // Shows the page (a path inside the file, "/Overview.htm").
    void ShowTopic(const std::string& topic);
    // Says in the page pane that the file has no page for the context id.
    void ShowMissingContext(int contextId);

    CChmBrowser* Browser() const { return m_pBrowser; }
    bool HasNavigationPane() const;
    QTreeWidget* Contents() const { return m_pContents; }
    QListWidget* Index() const { return m_pIndex; }
    const ChmWindowType& Type() const { return m_type; }

private:
    void SetUpFromType();
    void FillContents(const std::vector<ChmSitemapEntry>& entries, QTreeWidgetItem* parent);
    void FillIndex(const std::vector<ChmSitemapEntry>& entries);
    void OnPageChanged(const QUrl& page);
    void OnIndexTyped(const QString& text);
    void GoHome();

    std::string m_strWindowType;
    CChmFile m_file;
    ChmWindowType m_type;
    bool m_bPlaced = false;
    QToolBar* m_pToolBar;
    QAction* m_pBack;
    QAction* m_pForward;
    QAction* m_pHome;
    QSplitter* m_pSplitter;
    QTabWidget* m_pTabs;
    QTreeWidget* m_pContents;
    QLineEdit* m_pIndexFilter;
    QListWidget* m_pIndex;
    CChmBrowser* m_pBrowser;
};
