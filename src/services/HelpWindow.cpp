/*
 * Shows help on toolbar buttons and on features in one heading and one scrolling text. A menu
 * topic goes straight to showTopic, a click on the strip goes there through showButtonTopic, and
 * both replace the text of the same two labels. Everything below the menu bar sits in m_client,
 * whose events pass through eventFilter: a resize runs placeControls and a paint draws the
 * separator lines. Closing the window gives the focus back to the active page's editor.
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

HelpWindow::HelpWindow(Workspace &workspace)
    : QWidget(&workspace.window(), Qt::Window)
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr(" Pelmora Help File"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    menuBar = new QMenuBar(this);
    outer->setMenuBar(menuBar);
    featuresMenu = menuBar->addMenu(tr("Features"));
    featuresMenu->setObjectName(QStringLiteral("mnuFeatures"));
    // These follow the order of HelpTopics::features(): its first entry goes to dragTopic, its
    // second to ftpTopic. A new or moved feature must be matched here, and the list may hold at
    // most 14 entries, because the loop writes items[i] for each one.
    QAction **items[] = {&dragTopic, &ftpTopic, &lineTopic,    &updateTopic, &previewTopic,
                         &settingsTopic,  &spellTopic, &spyTopic,   &currentTopic,    &recentTopic,
                         &notepadTopic, &wrapTopic, &colorsTopic, &printTopic};
    const QList<HelpTopics::Feature> features = HelpTopics::features();
    for (int i = 0; i < features.size(); ++i) {
        const HelpTopics::Feature f = features.at(i);
        QAction *a = featuresMenu->addAction(f.caption);
        a->setObjectName(f.objectName);
        // The lambda keeps its own copy of f, since the features list is gone once the constructor
        // returns. The body text is put together only when the topic is chosen.
        connect(a, &QAction::triggered, this,
                [this, f] { showTopic(f.heading, HelpTopics::paragraphsText(f.paragraphs)); });
        *items[i] = a;
    }
    featuresSeparator = featuresMenu->addSeparator();
    featuresSeparator->setObjectName(QStringLiteral("mnuHelpSep1"));
    closeHelpAction = featuresMenu->addAction(tr("Close Help"));
    closeHelpAction->setObjectName(QStringLiteral("mnuFeatClose"));
    connect(closeHelpAction, &QAction::triggered, this, &QWidget::close);
    // Alt+F opens Features; each topic and Close Help take a letter of their own.
    Mnemonics::keepAssigned(*this, *menuBar, {{QStringLiteral("mnuFeatClose"), QLatin1Char('C')}});

    // The outer layout manages only this widget. Its children have no layout, so a control added
    // to it also needs a place in placeControls.
    m_client = new QWidget(this);
    // Without tracking, moves would arrive only while a mouse button is held down, and eventFilter
    // would miss plain hovering.
    m_client->setMouseTracking(true);
    m_client->installEventFilter(this);
    outer->addWidget(m_client);

    // The main toolbar as it is, but for its last button, which closes this window.
    QList<ToolStrip::Button> buttons = ToolStrip::mainButtons();
    // buttons is a local copy, so the main toolbar keeps its own tool tip. last() needs a list
    // that is not empty.
    buttons.last().toolTip = QStringLiteral("Close Help");
    buttonStrip = new ToolStrip(buttons, ToolStrip::mainSeparators(), m_client);
    connect(buttonStrip, &ToolStrip::buttonReleased, this, &HelpWindow::showButtonTopic);

    captionLabel = new QLabel(tr("Click Above for a description of each button.  "), m_client);
    captionLabel->setObjectName(QStringLiteral("Label1"));
    captionLabel->setAlignment(Qt::AlignCenter);
    QFont big = captionLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    captionLabel->setFont(big);

    headingLabel = new QLabel(m_client);
    headingLabel->setObjectName(QStringLiteral("lblHead"));
    // Plain text, as for wordsLabel below, so that an HTML tag named in a topic is shown as
    // written instead of being rendered.
    headingLabel->setTextFormat(Qt::PlainText);
    QFont head = headingLabel->font();
    head.setBold(true);
    headingLabel->setFont(head);

    topicFrame = new QFrame(m_client);
    topicFrame->setObjectName(QStringLiteral("Frame1"));
    topicFrame->setFrameShape(QFrame::StyledPanel);
    auto *frameLayout = new QVBoxLayout(topicFrame);
    auto *scroll = new QScrollArea(topicFrame);
    scroll->setFrameShape(QFrame::NoFrame);
    // The label takes the width of the visible area, so its words wrap to fit and only the height
    // has to scroll.
    scroll->setWidgetResizable(true);
    wordsLabel = new QLabel;
    wordsLabel->setObjectName(QStringLiteral("lblWords"));
    wordsLabel->setTextFormat(Qt::PlainText);
    wordsLabel->setWordWrap(true);
    wordsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    wordsLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette grey = wordsLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(102, 102, 102));
    grey.setColor(QPalette::Text, QColor(102, 102, 102));
    wordsLabel->setPalette(grey);
    scroll->setWidget(wordsLabel);
    frameLayout->addWidget(scroll);

    closeButton = new QPushButton(tr("Close"), m_client);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    closeButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // A QWidget does not close on Escape by itself as a QDialog does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    resize(560, 470);
    move(workspace.window().pos());
    // This comes after the labels are made, because showTopic writes to both of them.
    showTopic(HelpTopics::introHeading(), HelpTopics::introBody());
}

void HelpWindow::showTopic(const QString &heading, const QString &words)
{
    headingLabel->setText(heading);
    wordsLabel->setText(words);
}

void HelpWindow::showButtonTopic(int index)
{
    // The first click on a button replaces the opening hint with the program's title. Topics
    // chosen from the menu leave the caption alone.
    captionLabel->setText(programTitle());
    showTopic(HelpTopics::buttonHeading(), HelpTopics::buttonText(index));
}

void HelpWindow::placeControls()
{
    const int w = m_client->width();
    const int h = m_client->height();
    // 450 / 15 makes the strip 30 pixels high, rows 0 to 29, so it ends just above the first
    // etched line on row 30.
    buttonStrip->setGeometry(0, 0, w, 450 / kTwipsPerPixel);
    captionLabel->setGeometry(8, 36, w - 16, 40);
    headingLabel->setGeometry(12, 88, w - 24, 22);
    // The button gets its size and place before the frame, whose height is measured from the
    // button's top. With the button at y = 430 the frame is 430 - 10 - 114 = 306 pixels high and
    // ends at 420, 10 pixels above it.
    closeButton->adjustSize();
    closeButton->move(w - closeButton->width() - 12, h - closeButton->height() - 10);
    topicFrame->setGeometry(12, 114, w - 24, closeButton->y() - 10 - 114);
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client) {
        switch (event->type()) {
        case QEvent::Resize:
            // The event still goes on to m_client after this, as it does for mouse moves; only
            // painting is taken over completely.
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
            // Heights in twips, a light line above a dark one in each pair. 1220 / 15 = 81.3 and
            // 1233 / 15 = 82.2 give rows 81 and 82, between the caption, which ends at 76, and the
            // heading, which starts at 88.
            for (const auto &[y, colour] : {std::pair{450, light}, {463, dark}, {1220, light}, {1233, dark}}) {
                p.setPen(colour);
                // Rounded, not truncated: 450 and 463 twips are rows 30 and 31, not both row 30.
                const int row = qRound(y / double(kTwipsPerPixel));
                p.drawLine(0, row, w, row);
            }
            // True ends m_client's own painting here. Its child widgets still paint themselves,
            // each through its own event.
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
    if (PageWindow *page = m_workspace.activePage())
        page->editor()->setFocus();
    // Takes away just these two states, so a minimized or maximized main window returns to its
    // normal size while its other state flags stay as they were.
    m_workspace.window().setWindowState(m_workspace.window().windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    event->accept();
}
