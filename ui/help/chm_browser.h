// CChmBrowser: the page pane of the help window, a QTextBrowser whose pages, style
// sheets and pictures come from a help file. Pages are addressed as chm:///PAGE; a
// link inside the file follows within the pane, a link to the web (http, https, mailto)
// opens in the desktop's browser.
#pragma once

#include <QTextBrowser>

class CChmFile;

class CChmBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit CChmBrowser(QWidget* parent = nullptr);

    // The file the pages come from (not owned); nullptr for none.
    void SetFile(const CChmFile* file) { m_pFile = file; }
    // Shows the page (a path inside the file, "/Overview.htm#part" allowed).
    void ShowTopic(const QString& topic);
    // The shown page's path inside the file ("/Overview.htm"); empty for none.
    QString CurrentTopic() const;
    // Shows a short note in place of a page.
    void ShowNote(const QString& text);

    QVariant loadResource(int type, const QUrl& name) override;

    static QUrl TopicUrl(const QString& topic);

private:
    void OnAnchorClicked(const QUrl& link);

    const CChmFile* m_pFile = nullptr;
};
