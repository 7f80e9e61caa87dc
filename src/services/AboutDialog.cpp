#include "services/AboutDialog.h"

#include "shell/Shell.h"
#include "core/services/HelpLinks.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVersionNumber>

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const QString title = QStringLiteral("Pelmora");
    setWindowTitle(QStringLiteral("About ") + title);

    auto *grid = new QGridLayout(this);
    lblTitle = new QLabel(title);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    lblTitle->setFont(big);

    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(PELMORA_VERSION));
    lblVersion = new QLabel(QStringLiteral("Version %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion()));
    lblVersion->setObjectName(QStringLiteral("lblVersion"));

    lblDescription = new QLabel(QStringLiteral(
        "A small, fast HTML editor for web authors, with tags, scripts, colours, spelling, printing and FTP "
        "publishing built in.\nAll of it is one small program: nothing else to install."));
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);

    const QString captions[2] = {QStringLiteral("Email Address:"), QStringLiteral("Homepage and Support:")};
    const QString addresses[2] = {HelpLinks::supportEmail(), HelpLinks::homePage()};
    for (int i = 0; i < 2; ++i) {
        lblLinkCaptions[i] = new QLabel(captions[i]);
        lblLinks[i] = new QLabel(addresses[i]);
        lblLinks[i]->setObjectName(QStringLiteral("lblLinks_%1").arg(i));
        lblLinks[i]->setTextFormat(Qt::PlainText);
        lblLinks[i]->setCursor(Qt::PointingHandCursor);
        lblLinks[i]->setFocusPolicy(Qt::TabFocus);
        lblLinks[i]->setAccessibleName(captions[i]);
        QFont f = lblLinks[i]->font();
        f.setUnderline(true);
        lblLinks[i]->setFont(f);
        // A label draws no focus cue of its own: a dotted frame shows where Tab has got to.
        lblLinks[i]->setStyleSheet(QStringLiteral("QLabel { color: palette(link); border: 1px solid transparent; }"
                                                  "QLabel:focus { border: 1px dotted palette(link); }"));
        lblLinks[i]->installEventFilter(this);
    }

    lblDisclaimer = new QLabel(QStringLiteral(
        "Pelmora is provided free of charge, as it is, without warranty of any kind. Its makers accept no "
        "liability for any loss or damage that comes from its use."));
    lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    lblDisclaimer->setWordWrap(true);

    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);

    grid->addWidget(lblTitle, 0, 0, 1, 2);
    grid->addWidget(lblVersion, 1, 0, 1, 2);
    grid->addWidget(lblDescription, 2, 0, 1, 2);
    grid->addWidget(lblLinkCaptions[0], 3, 0);
    grid->addWidget(lblLinks[0], 3, 1);
    grid->addWidget(lblLinkCaptions[1], 4, 0);
    grid->addWidget(lblLinks[1], 4, 1);
    grid->addWidget(lblDisclaimer, 5, 0, 1, 2);
    grid->addWidget(cmdOK, 6, 1, Qt::AlignRight);
    setMinimumWidth(420);
    // The links take Tab focus too; Enter on a fresh box must mean OK, not open the mail program.
    cmdOK->setFocus();
}

void AboutDialog::openLink(int index)
{
    runShell(HelpLinks::linkAddress(lblLinks[index]->text()));
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 2; ++i) {
        if (watched != lblLinks[i])
            continue;
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            openLink(i);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                openLink(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
