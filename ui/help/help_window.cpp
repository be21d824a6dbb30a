// The help viewer's window: panes set up from the window type, contents and index from
// the file's sitemaps, the title from the page.
#include "ui/help/help_window.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "ui/help/chm_browser.h"
#include "ui/help/chm_sitemap.h"
#include "ui/pictures/artwork.h"

namespace {

// The item data role holding an entry's topic path. Contents items, index items and the filter's
// Enter all read it, and an empty value means the entry opens nothing.
constexpr int kTopicRole = Qt::UserRole;
constexpr uint32_t kChangeTitle = 0x2000;  // the title bar shows the page's title
constexpr uint32_t kAutoSync = 0x100;      // the contents follow the page shown
// The width in pixels of the navigation pane when the window type gives zero or less.
constexpr int kDefaultNavigationWidth = 220;

// Puts a sitemap entry's local name through ChmTopicPath, the same conversion GoHome uses. This
// lets OnPageChanged compare contents items with the path of the page shown.
QString TopicOf(const std::string& local) {
    return QString::fromStdString(ChmTopicPath(local));
}

}  // namespace

// Builds the toolbar and a splitter with the Contents and Index tabs on the left and the browser
// on the right. No file is read here: the panes stay empty until UseFile.
CHelpWindow::CHelpWindow(QWidget* owner, std::string windowType)
    : QWidget(owner, Qt::Window), m_strWindowType(std::move(windowType)) {
    // A closed help window deletes itself instead of only hiding.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(ApplicationIcon());

    m_pToolBar = new QToolBar(this);
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_pBack = m_pToolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"));
    m_pForward =
        m_pToolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"));
    m_pHome = m_pToolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), tr("Home"));

    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pTabs = new QTabWidget(m_pSplitter);
    m_pContents = new QTreeWidget;
    m_pContents->setHeaderHidden(true);
    m_pTabs->addTab(m_pContents, tr("Contents"));
    auto* indexPage = new QWidget;
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(4, 4, 4, 4);
    m_pIndexFilter = new QLineEdit;
    m_pIndexFilter->setPlaceholderText(tr("Type in the keyword to find"));
    m_pIndex = new QListWidget;
    indexLayout->addWidget(m_pIndexFilter);
    indexLayout->addWidget(m_pIndex);
    m_pTabs->addTab(indexPage, tr("Index"));
    m_pBrowser = new CChmBrowser(m_pSplitter);
    // The browser is the splitter's second pane (index 1), so extra width from a resize goes to
    // the page and not to the tabs.
    m_pSplitter->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pToolBar);
    layout->addWidget(m_pSplitter);

    connect(m_pBack, &QAction::triggered, m_pBrowser, &QTextBrowser::backward);
    connect(m_pForward, &QAction::triggered, m_pBrowser, &QTextBrowser::forward);
    connect(m_pHome, &QAction::triggered, this, &CHelpWindow::GoHome);
    connect(m_pBrowser, &QTextBrowser::backwardAvailable, m_pBack, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::forwardAvailable, m_pForward, &QAction::setEnabled);
    connect(m_pBrowser, &QTextBrowser::sourceChanged, this, &CHelpWindow::OnPageChanged);
    // The contents, the index and the filter's Enter key all share this. Items without a topic,
    // such as a contents heading with no local name, are not sent to the browser.
    const auto openItem = [this](const QVariant& topic) {
        if (!topic.toString().isEmpty())
            m_pBrowser->ShowTopic(topic.toString());
    };
    connect(m_pContents, &QTreeWidget::itemActivated, this,
            [openItem](QTreeWidgetItem* item) { openItem(item->data(0, kTopicRole)); });
    // A single click opens a contents item as well as activation does; index items open only on
    // activation or on Enter in the filter.
    connect(m_pContents, &QTreeWidget::itemClicked, this,
            [openItem](QTreeWidgetItem* item) { openItem(item->data(0, kTopicRole)); });
    connect(m_pIndex, &QListWidget::itemActivated, this,
            [openItem](QListWidgetItem* item) { openItem(item->data(kTopicRole)); });
    connect(m_pIndexFilter, &QLineEdit::textEdited, this, &CHelpWindow::OnIndexTyped);
    // The index is used by typing: its field takes the keys when the tab is chosen.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this, indexPage](int tab) {
        if (m_pTabs->widget(tab) == indexPage)
            m_pIndexFilter->setFocus();
    });
    connect(m_pIndexFilter, &QLineEdit::returnPressed, this, [this, openItem] {
        if (QListWidgetItem* item = m_pIndex->currentItem())
            openItem(item->data(kTopicRole));
    });
    // Back and Forward start disabled. The browser's backwardAvailable and forwardAvailable
    // signals enable them once it has history.
    m_pBack->setEnabled(false);
    m_pForward->setEnabled(false);
}

bool CHelpWindow::UseFile(const std::string& path) {
    // For the same open file nothing is read again, so the panes, the history and the window's
    // place stay as they are.
    if (m_file.IsOpen() && m_file.Path() == path)
        return true;
    // The browser is detached before Open replaces the file. If Open fails it stays detached, and
    // the tabs keep the entries of the earlier file.
    m_pBrowser->SetFile(nullptr);
    if (!m_file.Open(path))
        return false;
    m_pBrowser->SetFile(&m_file);
    // History left from an earlier file would lead to pages of that file.
    m_pBrowser->clearHistory();
    SetUpFromType();
    return true;
}

// Follows the tab widget's visibility, which SetUpFromType sets from the window type.
bool CHelpWindow::HasNavigationPane() const {
    return !m_pTabs->isHidden();
}

void CHelpWindow::SetUpFromType() {
    const ChmSystem system = m_file.System();
    // A type name the file doesn't define gives a default type. Its empty title and home file then
    // fall back to the file's system data below.
    m_type = m_file.WindowType(m_strWindowType).value_or(ChmWindowType{});
    if (m_type.title.empty())
        m_type.title = system.title;
    if (m_type.homeFile.empty())
        m_type.homeFile = system.defaultTopic;

    m_pBack->setVisible((m_type.buttons & ChmWindowType::kButtonBack) != 0);
    m_pForward->setVisible((m_type.buttons & ChmWindowType::kButtonForward) != 0);
    m_pHome->setVisible((m_type.buttons & ChmWindowType::kButtonHome) != 0);
    // The toolbar shows only if at least one of the three buttons is asked for. For example,
    // buttons with only kButtonHome give a toolbar holding just Home.
    m_pToolBar->setVisible(
        (m_type.buttons & (ChmWindowType::kButtonBack | ChmWindowType::kButtonForward |
                           ChmWindowType::kButtonHome)) != 0);

    // Both panes are cleared even when the new type has no navigation pane, so no entries of an
    // earlier file stay behind.
    m_pContents->clear();
    m_pIndex->clear();
    const bool navigation = m_type.HasNavigationPane();
    m_pTabs->setVisible(navigation);
    if (navigation) {
        // A contents or index file named by the type wins; otherwise the file's system defaults
        // are used.
        const std::string toc = m_type.tocFile.empty() ? system.contentsFile : m_type.tocFile;
        const std::string index = m_type.indexFile.empty() ? system.indexFile : m_type.indexFile;
        // A sitemap that can't be read counts as an empty string and fills nothing, so the pane
        // stays empty and no error is raised.
        FillContents(ParseChmSitemap(m_file.Read(toc).value_or(std::string())), nullptr);
        m_pContents->expandAll();
        FillIndex(ParseChmSitemap(m_file.Read(index).value_or(std::string())));
        const int width =
            m_type.navigationWidth > 0 ? m_type.navigationWidth : kDefaultNavigationWidth;
        // The navigation pane gets its width and the page gets the rest, at least 1. For example,
        // an 800-wide splitter and a type width of 0 give sizes 220 and 580.
        m_pSplitter->setSizes({width, std::max(1, m_pSplitter->width() - width)});
    }
    setWindowTitle(QString::fromStdString(m_type.title));

    // The type's place and size, within the screen, the first time the window shows.
    if (!m_bPlaced && m_type.right > m_type.left && m_type.bottom > m_type.top) {
        const QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // The size is clipped to the available area, and the position is then clamped so the
        // window lies wholly inside it. For example, area width 1920, type left 1800 and width 400
        // clamp x to 0..1520, which gives 1520.
        const QSize size(std::min(m_type.right - m_type.left, area.width()),
                         std::min(m_type.bottom - m_type.top, area.height()));
        resize(size);
        move(area.left() + std::clamp(m_type.left, 0, area.width() - size.width()),
             area.top() + std::clamp(m_type.top, 0, area.height() - size.height()));
        // Later files leave the window where it is, even if their type gives another rectangle.
        m_bPlaced = true;
    }
}

// Mirrors the sitemap tree recursively, depth first. Entries with children get a folder icon and
// leaf entries a file icon.
void CHelpWindow::FillContents(const std::vector<ChmSitemapEntry>& entries,
                               QTreeWidgetItem* parent) {
    for (const ChmSitemapEntry& entry : entries) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_pContents);
        item->setText(0, QString::fromStdString(entry.name));
        if (!entry.local.empty())
            item->setData(0, kTopicRole, TopicOf(entry.local));
        item->setIcon(0, style()->standardIcon(entry.children.empty() ? QStyle::SP_FileIcon
                                                                      : QStyle::SP_DirIcon));
        FillContents(entry.children, item);
    }
}

// Flattens the index sitemap into one list: each entry is followed by its sub-entries, in document
// order. Unlike FillContents, every item gets topic data without a check on local.
void CHelpWindow::FillIndex(const std::vector<ChmSitemapEntry>& entries) {
    for (const ChmSitemapEntry& entry : entries) {
        auto* item = new QListWidgetItem(QString::fromStdString(entry.name), m_pIndex);
        item->setData(kTopicRole, TopicOf(entry.local));
        FillIndex(entry.children);
    }
}

void CHelpWindow::ShowTopic(const std::string& topic) {
    m_pBrowser->ShowTopic(QString::fromStdString(topic));
}

void CHelpWindow::ShowMissingContext(int contextId) {
    m_pBrowser->ShowNote(tr("This help file has no page for the context id %1.").arg(contextId));
    // Puts back the type's plain title, dropping any page title shown before.
    setWindowTitle(QString::fromStdString(m_type.title));
}

void CHelpWindow::GoHome() {
    // With no home topic in either the type or the file's system data, Home does nothing.
    if (!m_type.homeFile.empty())
        ShowTopic(ChmTopicPath(m_type.homeFile));
}

void CHelpWindow::OnPageChanged(const QUrl& page) {
    const QString pageTitle = m_pBrowser->documentTitle();
    const QString title = QString::fromStdString(m_type.title);
    // With kChangeTitle set and a page title that differs from the type's title, shows "Page -
    // Type": a page "Rotate" in type "Help" gives "Rotate - Help". In every other case the type's
    // title stands alone.
    setWindowTitle((m_type.properties & kChangeTitle) && !pageTitle.isEmpty() && pageTitle != title
                       ? pageTitle + QLatin1String(" - ") + title
                       : title);
    if (!(m_type.properties & kAutoSync) || !HasNavigationPane())
        return;
    // The signal comes before the browser's own source() has changed.
    const QString topic = page.path();
    // A depth-first search that makes the first item with a matching topic current. Returning true
    // stops the outer loops at that first hit. With no match, the current item stays as it was.
    std::function<bool(QTreeWidgetItem*)> select = [&](QTreeWidgetItem* item) {
        const QString itemTopic = item->data(0, kTopicRole).toString();
        if (!itemTopic.isEmpty() && itemTopic.compare(topic, Qt::CaseInsensitive) == 0) {
            m_pContents->setCurrentItem(item);
            return true;
        }
        for (int i = 0; i < item->childCount(); ++i)
            if (select(item->child(i)))
                return true;
        return false;
    };
    for (int i = 0; i < m_pContents->topLevelItemCount(); ++i)
        if (select(m_pContents->topLevelItem(i)))
            break;
}

// Moves to the first index entry whose name starts with the typed text, ignoring case, and scrolls
// it to the top. An empty text matches the first entry. With no match, the selection stays where
// it was.
void CHelpWindow::OnIndexTyped(const QString& text) {
    for (int i = 0; i < m_pIndex->count(); ++i) {
        if (m_pIndex->item(i)->text().startsWith(text, Qt::CaseInsensitive)) {
            m_pIndex->setCurrentRow(i);
            m_pIndex->scrollToItem(m_pIndex->item(i), QAbstractItemView::PositionAtTop);
            return;
        }
    }
}
