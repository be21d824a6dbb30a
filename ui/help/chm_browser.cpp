// The help pane: resources read from the help file, links followed or handed on.
#include "ui/help/chm_browser.h"

#include <QDesktopServices>
#include <QTextDocument>

#include "ui/help/chm_file.h"

namespace {

// The scheme of page URLs. loadResource serves only URLs with this scheme, and CurrentTopic
// reports a path only for them.
constexpr const char* kScheme = "chm";

// The path inside the help file of a link written the way other help viewers write
// them: "ms-its:FILE::/PAGE" and "mk:@MSITStore:FILE::/PAGE". Empty for other links.
QString CompiledHelpPath(const QUrl& link) {
    const QString text = link.toString();
    const bool compiled = text.startsWith(QLatin1String("ms-its:"), Qt::CaseInsensitive) ||
                          text.startsWith(QLatin1String("mk:@MSITStore:"), Qt::CaseInsensitive);
    // Cuts at the first "::" and drops the file part. For example, "ms-its:x.chm::/a.htm#p" gives
    // "/a.htm#p", which is then looked up in the file already set. A link with a matching prefix
    // but no "::" gives empty and is handled like any other link.
    const int separator = text.indexOf(QLatin1String("::"));
    return compiled && separator >= 0 ? text.mid(separator + 2) : QString();
}

}  // namespace

CChmBrowser::CChmBrowser(QWidget* parent) : QTextBrowser(parent) {
    // With openLinks off, QTextBrowser does not follow a clicked link itself. Every click
    // therefore goes through OnAnchorClicked.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &CChmBrowser::OnAnchorClicked);
}

QUrl CChmBrowser::TopicUrl(const QString& topic) {
    // Adding the leading "/" makes "a.htm" and "/a.htm" the same URL. For "a.htm#part", the
    // fragment "part" is split off before setPath, giving path "/a.htm", so the "#" never ends up
    // inside the path.
    QString path = topic.startsWith(QLatin1Char('/')) ? topic : QLatin1Char('/') + topic;
    QUrl url;
    url.setScheme(QLatin1String(kScheme));
    const int hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        url.setFragment(path.mid(hash + 1));
        path.truncate(hash);
    }
    url.setPath(path);
    return url;
}

void CChmBrowser::ShowTopic(const QString& topic) {
    // Loads the page as HTML through loadResource, whatever its extension.
    setSource(TopicUrl(topic), QTextDocument::HtmlResource);
}

QString CChmBrowser::CurrentTopic() const {
    // After ShowNote or a non-chm source there is no page inside the file, so the result is empty.
    return source().scheme() == QLatin1String(kScheme) ? source().path() : QString();
}

void CChmBrowser::ShowNote(const QString& text) {
    setHtml(QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()));
}

QVariant CChmBrowser::loadResource(int type, const QUrl& name) {
    // A relative name, such as a picture a page refers to, is resolved against the shown page's
    // URL. It therefore keeps the chm scheme and the page's folder.
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    // With no file set, or for another scheme, an empty QVariant is returned and nothing is
    // loaded.
    if (!m_pFile || url.scheme() != QLatin1String(kScheme))
        return {};
    const std::optional<std::string> bytes = m_pFile->Read(url.path().toStdString());
    if (!bytes)
        return {};
    // Pages and style sheets are passed as text decoded from UTF-8. All other resources, such as
    // pictures, are passed as raw bytes for Qt to decode.
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return QString::fromUtf8(bytes->data(), static_cast<qsizetype>(bytes->size()));
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

void CChmBrowser::OnAnchorClicked(const QUrl& link) {
    // Links in other viewers' form are checked first, because their scheme is not chm and they
    // would otherwise go to the desktop.
    if (const QString path = CompiledHelpPath(link); !path.isEmpty()) {
        ShowTopic(path);
        return;
    }
    // Relative links resolve against the current page. chm links stay in the pane; any other
    // scheme is handed to the desktop.
    const QUrl url = link.isRelative() ? source().resolved(link) : link;
    if (url.scheme() == QLatin1String(kScheme))
        setSource(url, QTextDocument::HtmlResource);
    else
        QDesktopServices::openUrl(url);
}
