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

    // Opens what link label index stands for.
    void openLink(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_titleLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLabel *m_linkLabels[2] = {}; // 0: support e-mail, 1: home page
    QLabel *m_linkCaptionLabels[2] = {};
    QLabel *m_disclaimerLabel = nullptr;
    QPushButton *m_okButton = nullptr;
};
