/*
 * Builds the whole About box in its constructor and makes two plain labels behave like links. The
 * constructor fills the labels, lays them out in a two-column grid and installs the dialog as
 * event filter on both link labels. Clicks and key presses on those labels then reach eventFilter
 * first, which turns them into openLink calls. openLink reads the address back from the label and
 * hands it to the desktop, so the label's text is both what the user sees and what is opened.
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
    // Closing deletes the dialog, so it must be created with new, and a pointer kept elsewhere
    // must be a guarded one such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const QString title = QStringLiteral("Pelmora");
    setWindowTitle(tr("About ") + title);

    auto *grid = new QGridLayout(this);
    titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("lblTitle"));
    QFont big = titleLabel->font();
    big.setBold(true);
    // Scaled from the label's own font, so the title follows the user's font size: 10 points
    // become 16.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    titleLabel->setFont(big);

    // A part missing from the version string counts as 0, so 2.5 is shown as 2.5.0.
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(PELMORA_VERSION));
    versionLabel = new QLabel(tr("Version %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion()));
    versionLabel->setObjectName(QStringLiteral("lblVersion"));

    descriptionLabel = new QLabel(tr(
        "A small, fast HTML editor for web authors, with tags, scripts, colours, spelling, printing and FTP "
        "publishing built in.\nAll of it is one small program: nothing else to install."));
    descriptionLabel->setObjectName(QStringLiteral("lblDescription"));
    descriptionLabel->setWordWrap(true);

    const QString captions[2] = {QStringLiteral("Email Address:"), QStringLiteral("Homepage and Support:")};
    const QString addresses[2] = {HelpLinks::supportEmail(settings), HelpLinks::homePage(settings)};
    for (int i = 0; i < 2; ++i) {
        linkCaptionLabels[i] = new QLabel(captions[i]);
        linkLabels[i] = new QLabel(addresses[i]);
        linkLabels[i]->setObjectName(QStringLiteral("lblLinks_%1").arg(i));
        // With plain text an address is never taken for markup and is shown character for
        // character.
        linkLabels[i]->setTextFormat(Qt::PlainText);
        linkLabels[i]->setCursor(Qt::PointingHandCursor);
        // A label takes no focus by default. TabFocus lets the keyboard reach it, while a mouse
        // click leaves the focus where it was.
        linkLabels[i]->setFocusPolicy(Qt::TabFocus);
        linkLabels[i]->setAccessibleName(captions[i]);
        QFont f = linkLabels[i]->font();
        f.setUnderline(true);
        linkLabels[i]->setFont(f);
        // A label draws no focus cue of its own: a dotted frame shows where Tab has got to.
        linkLabels[i]->setStyleSheet(QStringLiteral("QLabel { color: palette(link); border: 1px solid transparent; }"
                                                  "QLabel:focus { border: 1px dotted palette(link); }"));
        // QLabel has no clicked signal, so eventFilter has to watch for the click itself.
        linkLabels[i]->installEventFilter(this);
    }

    disclaimerLabel = new QLabel(tr(
        "Pelmora is provided free of charge, as it is, without warranty of any kind. Its makers accept no "
        "liability for any loss or damage that comes from its use."));
    disclaimerLabel->setObjectName(QStringLiteral("lblDisclaimer"));
    disclaimerLabel->setWordWrap(true);

    okButton = new QPushButton(tr("OK"));
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);

    grid->addWidget(titleLabel, 0, 0, 1, 2);
    grid->addWidget(versionLabel, 1, 0, 1, 2);
    grid->addWidget(descriptionLabel, 2, 0, 1, 2);
    grid->addWidget(linkCaptionLabels[0], 3, 0);
    grid->addWidget(linkLabels[0], 3, 1);
    grid->addWidget(linkCaptionLabels[1], 4, 0);
    grid->addWidget(linkLabels[1], 4, 1);
    grid->addWidget(disclaimerLabel, 5, 0, 1, 2);
    grid->addWidget(okButton, 6, 1, Qt::AlignRight);
    setMinimumWidth(420);
    // The links take Tab focus too; Enter on a fresh box must mean OK, not open the mail program.
    okButton->setFocus();
}

void AboutDialog::openLink(int index)
{
    // index must be 0 or 1, the two slots of linkLabels.
    openWithDesktop(HelpLinks::linkAddress(linkLabels[index]->text()));
}

bool AboutDialog::eventFilter(QObject *watched, QEvent *event)
{
    for (int i = 0; i < 2; ++i) {
        if (watched != linkLabels[i])
            continue;
        // Acts on the release, as a button does, and for the left button alone. Returning true
        // keeps the event from the label.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            openLink(i);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Enter has to stop here: passed on to the dialog, it would press the default OK
            // button and close the box.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                openLink(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
