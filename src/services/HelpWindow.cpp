/*
 * Shows help in one window where three sources feed the same heading and text: the introduction,
 * the Features menu and the strip of toolbar buttons. Each ends in showTopic, while the words
 * themselves come from HelpTopics. The menu bar sits in a layout, but everything below it is
 * placed by hand on m_client: the event filter calls placeControls on each resize and draws the
 * etched lines on each paint. Closing the window deletes it and gives the focus back to the active
 * page's editor.
 */
#include "core/common/Helpers.h"
#include "shell/Mnemonics.h"
#include "services/HelpWindow.h"

#include "shell/ToolStrip.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/Workspace.h"
#include "core/services/HelpTopics.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// A twip is 1/1440 inch, so at 96 dots per inch a pixel is 1440 / 96 = 15 twips.
constexpr int kTwipsPerPixel = 15;

} // namespace

// The main window is the parent and so the owner, while Qt::Window still makes this a separate
// top-level window.
HelpWindow::HelpWindow(Workspace &workspace)
    : QWidget(&workspace.window(), Qt::Window)
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr(" Pelmora Help File"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_menuBar = new QMenuBar(this);
    outer->setMenuBar(m_menuBar);
    m_featuresMenu = m_menuBar->addMenu(tr("Features"));
    m_featuresMenu->setObjectName(QStringLiteral("mnuFeatures"));
    // Paired by position with HelpTopics::features(): the first feature's action goes to
    // m_dragTopic, the last place is m_printTopic. There are 14 places and the loop runs to the
    // end of the list, so the list may not be longer, and a new or moved topic must change in
    // both.
    QAction **items[] = {&m_dragTopic, &m_ftpTopic, &m_lineTopic,    &m_updateTopic, &m_previewTopic,
                         &m_settingsTopic,  &m_spellTopic, &m_spyTopic,   &m_currentTopic,    &m_recentTopic,
                         &m_notepadTopic, &m_wrapTopic, &m_colorsTopic, &m_printTopic};
    const QList<HelpTopics::Feature> features = HelpTopics::features();
    for (int i = 0; i < features.size(); ++i) {
        const HelpTopics::Feature f = features.at(i);
        QAction *a = m_featuresMenu->addAction(f.caption);
        a->setObjectName(f.objectName);
        // The feature is captured by value because the list it comes from ends with the
        // constructor.
        connect(a, &QAction::triggered, this,
                [this, f] { showTopic(f.heading, HelpTopics::paragraphsText(f.paragraphs)); });
        *items[i] = a;
    }
    m_featuresSeparator = m_featuresMenu->addSeparator();
    m_featuresSeparator->setObjectName(QStringLiteral("mnuHelpSep1"));
    m_closeHelpAction = m_featuresMenu->addAction(tr("Close Help"));
    m_closeHelpAction->setObjectName(QStringLiteral("mnuFeatClose"));
    connect(m_closeHelpAction, &QAction::triggered, this, &QWidget::close);
    // Alt+F opens Features; each topic and Close Help take a letter of their own.
    Mnemonics::keepAssigned(*this, *m_menuBar, {{QStringLiteral("mnuFeatClose"), QLatin1Char('C')}});

    m_client = new QWidget(this);
    // Without tracking, move events would arrive only while a mouse button is held down.
    m_client->setMouseTracking(true);
    // m_client is a plain QWidget, so its resize, move and paint events are handled in this
    // window's eventFilter rather than in a subclass.
    m_client->installEventFilter(this);
    outer->addWidget(m_client);

    // The main toolbar as it is, but for its last button, which closes this window.
    QList<ToolStrip::Button> buttons = ToolStrip::mainButtons();
    // This changes a local copy of the list, which must not be empty; last() needs an element.
    buttons.last().toolTip = tr("Close Help");
    buttonStrip = new ToolStrip(buttons, ToolStrip::mainSeparators(), m_client);
    connect(buttonStrip, &ToolStrip::buttonReleased, this, &HelpWindow::showButtonTopic);

    m_captionLabel = new QLabel(tr("Click Above for a description of each button.  "), m_client);
    m_captionLabel->setObjectName(QStringLiteral("Label1"));
    m_captionLabel->setAlignment(Qt::AlignCenter);
    QFont big = m_captionLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    m_captionLabel->setFont(big);

    m_headingLabel = new QLabel(m_client);
    m_headingLabel->setObjectName(QStringLiteral("lblHead"));
    m_headingLabel->setTextFormat(Qt::PlainText);
    QFont head = m_headingLabel->font();
    head.setBold(true);
    m_headingLabel->setFont(head);

    m_topicFrame = new QFrame(m_client);
    m_topicFrame->setObjectName(QStringLiteral("Frame1"));
    m_topicFrame->setFrameShape(QFrame::StyledPanel);
    auto *frameLayout = new QVBoxLayout(m_topicFrame);
    auto *scroll = new QScrollArea(m_topicFrame);
    scroll->setFrameShape(QFrame::NoFrame);
    // The label takes the width of the scroll area, so its words wrap to the window and a long
    // topic scrolls downwards.
    scroll->setWidgetResizable(true);
    m_wordsLabel = new QLabel;
    m_wordsLabel->setObjectName(QStringLiteral("lblWords"));
    // Plain text keeps any HTML tag named in a topic visible instead of having it read as markup.
    m_wordsLabel->setTextFormat(Qt::PlainText);
    m_wordsLabel->setWordWrap(true);
    m_wordsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_wordsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette grey = m_wordsLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(102, 102, 102));
    grey.setColor(QPalette::Text, QColor(102, 102, 102));
    m_wordsLabel->setPalette(grey);
    // The scroll area takes ownership of the label, which was created without a parent.
    scroll->setWidget(m_wordsLabel);
    frameLayout->addWidget(scroll);

    m_closeButton = new QPushButton(tr("Close"), m_client);
    m_closeButton->setObjectName(QStringLiteral("cmdClose"));
    m_closeButton->setDefault(true);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);
    // A plain QWidget does not close on Escape as a QDialog does, so the key needs its own
    // shortcut.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    resize(560, 470);
    move(workspace.window().pos());
    // Something to read until a button or a menu topic is picked.
    showTopic(HelpTopics::introHeading(), HelpTopics::introBody());
}

void HelpWindow::showTopic(const QString &heading, const QString &words)
{
    m_headingLabel->setText(heading);
    m_wordsLabel->setText(words);
}

void HelpWindow::showButtonTopic(int index)
{
    // Replaces the opening hint. Nothing puts the hint back, and topics from the Features menu
    // leave this caption as it stands.
    m_captionLabel->setText(programTitle());
    showTopic(HelpTopics::buttonHeading(), HelpTopics::buttonText(index));
}

void HelpWindow::placeControls()
{
    const int w = m_client->width();
    const int h = m_client->height();
    // 450 / 15 makes the strip 30 pixels high, rows 0 to 29, so the first etched line at row 30
    // falls just below it.
    buttonStrip->setGeometry(0, 0, w, 450 / kTwipsPerPixel);
    m_captionLabel->setGeometry(8, 36, w - 16, 40);
    m_headingLabel->setGeometry(12, 88, w - 24, 22);
    // The button needs its final size first: its own position and then the frame's height are
    // worked out from it.
    m_closeButton->adjustSize();
    m_closeButton->move(w - m_closeButton->width() - 12, h - m_closeButton->height() - 10);
    // The frame fills what is left, ending 10 pixels above the button. With a client 470 high and
    // a button 24 high, the button is at 436 and the frame is 436 - 10 - 114 = 312 high, from 114
    // to 426.
    m_topicFrame->setGeometry(12, 114, w - 24, m_closeButton->y() - 10 - 114);
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client) {
        switch (event->type()) {
        case QEvent::Resize:
            placeControls();
            break;
        case QEvent::MouseMove:
            buttonStrip->hover(100);
            break;
        case QEvent::Paint: {
            // Etched lines under the strip and under the title.
            QPainter p(m_client);
            const int w = m_client->width();
            const QColor light(228, 228, 228), dark(128, 128, 128);
            // Heights are in twips. The second pair, 1220 and 1233, gives rows 81 and 82, between
            // the caption, which ends at 76, and the heading, which starts at 88.
            for (const auto &[y, colour] : {std::pair{450, light}, {463, dark}, {1220, light}, {1233, dark}}) {
                p.setPen(colour);
                // Rounded, not truncated: 450 and 463 twips are rows 30 and 31, not both row 30.
                const int row = qRound(y / double(kTwipsPerPixel));
                p.drawLine(0, row, w, row);
            }
            // The painting is complete here, so the event stops. Resize and move events go on to
            // the normal handling.
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::closeEvent(QCloseEvent *event)
{
    // There may be no page open, in which case the focus is left alone.
    if (PageWindow *page = m_workspace.activePage())
        page->editor()->setFocus();
    // Takes away just these two flags, so a minimized or maximized main window returns to its
    // normal size while other states, such as full screen, stay.
    m_workspace.window().setWindowState(m_workspace.window().windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    event->accept();
}
