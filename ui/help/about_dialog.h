// CAppAbout: the About box: our banner bearing the product's name at the top, an
// etched line, the About text in a read-only box with a vertical scroll bar, and OK at
// the lower right. 287 x 230 dialog units of its font (at least as wide as the banner).
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class CAppAbout : public QDialog {
    Q_OBJECT

public:
    explicit CAppAbout(QWidget* parent = nullptr);

    QPlainTextEdit* TextBox() const { return m_pText; }
    // The banner as shown (null when the artwork is missing).
    QPixmap Banner() const;

    static constexpr int kBannerWidth = 468;
    static constexpr int kBannerHeight = 60;
    static constexpr int kBannerTop = 16;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_pBanner;
    QPlainTextEdit* m_pText;
    QPushButton* m_pOk;
};
