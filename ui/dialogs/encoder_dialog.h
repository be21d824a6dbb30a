// CEncoderDialog: "Select Available Encoder", the list of the twelve formats an
// individual export can write. It is filled anew each time it is shown, with the
// given entry selected; a double-click on an entry accepts, and OK without a
// selection asks for one.
#pragma once

#include <QDialog>

class QListWidget;
class CUserInterface;

class CEncoderDialog : public QDialog {
    Q_OBJECT

public:
    // nEncoder: the entry selected when the list is shown (-1: none).
    CEncoderDialog(CUserInterface& ui, int nEncoder, QWidget* parent);

    void accept() override;

    // The chosen 0-based index after OK.
    int m_nEncoder;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int SelectedRow() const;

    CUserInterface& m_ui;
    QListWidget* m_listEncoders;
};
