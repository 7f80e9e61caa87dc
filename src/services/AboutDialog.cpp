/*
 * Builds the About box in code and makes two plain labels act as links. The constructor fills the
 * labels from the settings and installs the dialog as their event filter; eventFilter turns a
 * click or a key press on one of them into openLink, which reads the address back from the label's
 * text. The label's index ties caption, address and action together. Closing the box deletes it.
 */
#include "services/AboutDialog.h"

#include "shell/DesktopOpen.h"
#include "core/services/HelpLinks.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVersionNumber>

AboutDialog::AboutDialog(const EditorSettings &settings, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    // The box deletes itself when closed, so whoever keeps a pointer to it needs one that notices
    // the deletion.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const QString title = QStringLiteral("Pelmora");
    setWindowTitle(tr("About ") + title);

    auto *grid = new QGridLayout(this);
    m_titleLabel = new QLabel(title);
    m_titleLabel->setObjectName(QStringLiteral("lblTitle"));
    QFont big = m_titleLabel->font();
    big.setBold(true);
    // Scaled from the default font, so a 10 point default gives a 16 point title.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_titleLabel->setFont(big);

    // Parts absent from the version string read as 0: "2.5" would show as 2.5.0.
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(PELMORA_VERSION));
    m_versionLabel = new QLabel(tr("Version %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion()));
    m_versionLabel->setObjectName(QStringLiteral("lblVersion"));

    m_descriptionLabel = new QLabel(tr(
        "A small, fast HTML editor for web authors, with tags, scripts, colours, spelling, printing and FTP "
        "publishing built in.\nAll of it is one small program: nothing else to install."));
    m_descriptionLabel->setObjectName(QStringLiteral("lblDescription"));
    m_descriptionLabel->setWordWrap(true);

    // Both arrays and the two label arrays share one index, 0 for e-mail and 1 for the home page.
    // Change the order in all of them together.
    const QString captions[2] = {tr("Email Address:"), tr("Homepage and Support:")};
    const QString addresses[2] = {HelpLinks::supportEmail(settings), HelpLinks::homePage(settings)};
    for (int i = 0; i < 2; ++i) {
        m_linkCaptionLabels[i] = new QLabel(captions[i]);
        m_linkCaptionLabels[i]->setObjectName(QStringLiteral("lblLinkCaption_%1").arg(i));
        m_linkLabels[i] = new QLabel(addresses[i]);
        m_linkLabels[i]->setObjectName(QStringLiteral("lblLinks_%1").arg(i));
        // The address comes from the settings and must show exactly as it is, since openLink uses
        // this same text as its source.
        m_linkLabels[i]->setTextFormat(Qt::PlainText);
        m_linkLabels[i]->setCursor(Qt::PointingHandCursor);
        // Tab reaches the label but a mouse click does not move the focus to it.
        m_linkLabels[i]->setFocusPolicy(Qt::TabFocus);
        m_linkLabels[i]->setAccessibleName(captions[i]);
        QFont f = m_linkLabels[i]->font();
        f.setUnderline(true);
        m_linkLabels[i]->setFont(f);
        // A label draws no focus cue of its own: a dotted frame shows where Tab has got to.
        m_linkLabels[i]->setStyleSheet(QStringLiteral("QLabel { color: palette(link); border: 1px solid transparent; }"
                                                  "QLabel:focus { border: 1px dotted palette(link); }"));
        // A QLabel holding plain text has no click or key signal, so the dialog watches its events
        // instead.
        m_linkLabels[i]->installEventFilter(this);
    }

    m_disclaimerLabel = new QLabel(tr(
        "Pelmora is provided free of charge, as it is, without warranty of any kind. Its makers accept no "
        "liability for any loss or damage that comes from its use."));
    m_disclaimerLabel->setObjectName(QStringLiteral("lblDisclaimer"));
    m_disclaimerLabel->setWordWrap(true);

    m_okButton = new QPushButton(tr("OK"));
    m_okButton->setObjectName(QStringLiteral("cmdOK"));
    m_okButton->setDefault(true);
    // close() also sets off the deletion asked for by WA_DeleteOnClose.
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::close);

    // The labels and the button were made without a parent; adding them to the grid, already set
    // on this dialog, makes the dialog their owner.
    grid->addWidget(m_titleLabel, 0, 0, 1, 2);
    grid->addWidget(m_versionLabel, 1, 0, 1, 2);
    grid->addWidget(m_descriptionLabel, 2, 0, 1, 2);
    grid->addWidget(m_linkCaptionLabels[0], 3, 0);
    grid->addWidget(m_linkLabels[0], 3, 1);
    grid->addWidget(m_linkCaptionLabels[1], 4, 0);
    grid->addWidget(m_linkLabels[1], 4, 1);
    grid->addWidget(m_disclaimerLabel, 5, 0, 1, 2);
    grid->addWidget(m_okButton, 6, 1, Qt::AlignRight);
    setMinimumWidth(420);
    // The links take Tab focus too; Enter on a fresh box must mean OK, not open the mail program.
    m_okButton->setFocus();
}

void AboutDialog::openLink(int index)
{
    // index goes straight into the label array, so it must be 0 or 1.
    openWithDesktop(HelpLinks::linkAddress(m_linkLabels[index]->text()));
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 2; ++i) {
        if (watched != m_linkLabels[i])
            continue;
        // Acting on the release rather than the press matches how buttons behave; other mouse
        // buttons fall through to the default handling.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            openLink(i);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                openLink(i);
                // Handled here, Enter goes no further. Passed on, it would reach the dialog, which
                // would press the default OK button and close the box.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
