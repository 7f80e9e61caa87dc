#pragma once

#include <QDialog>

class EditorSettings;
class QLabel;
class QPushButton;

// The About box: title, version, description, the maker's addresses and the notice.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(const EditorSettings &settings, QWidget *parent = nullptr);

    QLabel *titleLabel = nullptr;
    QLabel *versionLabel = nullptr;
    QLabel *descriptionLabel = nullptr;
    QLabel *linkLabels[2] = {};        // 0: support e-mail, 1: home page
    QLabel *linkCaptionLabels[2] = {};
    QLabel *disclaimerLabel = nullptr;
    QPushButton *okButton = nullptr;

    // Opens what link label index stands for.
    void openLink(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
