#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: title, version, description, the maker's addresses and the notice.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);

    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblLinks[2] = {};        // 0: support e-mail, 1: home page
    QLabel *lblLinkCaptions[2] = {};
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOK = nullptr;

    // Opens what link label index stands for.
    void openLink(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
