#include "services/HelpWindow.h"

#include "shell/ToolStrip.h"
#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/MainWindow.h"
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

constexpr int kTwipsPerPixel = 15;

// The main toolbar's places, so that the strip reads the same.
const int kButtonLefts[17] = {120, 525, 1155, 1575, 1980, 2640, 3075, 3495, 3915,
                              4530, 4950, 5550, 5970, 6615, 7050, 7470, 7875};
const QList<int> kSeparators = {945, 2400, 4320, 5355, 6405};
const char *const kToolTips[17] = {"New", "Open", "Close", "Save", "Save As", "Cut", "Copy", "Paste",
                                   "Undo Cut/Paste", "Find", "Replace", "Reset", "Preview", "Spelling",
                                   "Print", "Color", "Close Help"};

QIcon mainButtonIcon(MainWindow &main, int index)
{
    if (ToolStrip *strip = main.toolStrip())
        if (auto *button = qobject_cast<QAbstractButton *>(strip->button(index)))
            return button->icon();
    return {};
}

} // namespace

HelpWindow::HelpWindow(MainWindow &main)
    : QWidget(&main, Qt::Window)
    , m_main(main)
{
    setObjectName(QStringLiteral("frmHelp"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Pelmora Help File"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    menuBar = new QMenuBar(this);
    outer->setMenuBar(menuBar);
    mnuFeatures = menuBar->addMenu(QStringLiteral("Features"));
    mnuFeatures->setObjectName(QStringLiteral("mnuFeatures"));
    QAction **items[] = {&mnuFeatDrag, &mnuFeatFTP, &mnuFeatLine,    &mnuFeatUpdate, &mnuFeatPre,
                         &mnuFeatSet,  &mnuFeatSpell, &mnuFeatSpy,   &mnuFeatCur,    &mnuFeatMRU,
                         &mnuFeatNotepad, &mnuFeatWrap, &mnuFeatColors, &mnuFeatPrint};
    const QList<HelpTopics::Feature> features = HelpTopics::features();
    for (int i = 0; i < features.size(); ++i) {
        const HelpTopics::Feature f = features.at(i);
        QAction *a = mnuFeatures->addAction(f.caption);
        a->setObjectName(f.objectName);
        connect(a, &QAction::triggered, this,
                [this, f] { showTopic(f.heading, HelpTopics::paragraphsText(f.paragraphs)); });
        *items[i] = a;
    }
    mnuHelpSep1 = mnuFeatures->addSeparator();
    mnuHelpSep1->setObjectName(QStringLiteral("mnuHelpSep1"));
    mnuFeatClose = mnuFeatures->addAction(QStringLiteral("Close Help"));
    mnuFeatClose->setObjectName(QStringLiteral("mnuFeatClose"));
    connect(mnuFeatClose, &QAction::triggered, this, &QWidget::close);

    m_client = new QWidget(this);
    m_client->setMouseTracking(true);
    m_client->installEventFilter(this);
    outer->addWidget(m_client);

    QList<ToolStrip::Button> buttons;
    for (int i = 0; i < 17; ++i)
        buttons.append({kButtonLefts[i], QString::fromLatin1(kToolTips[i]), mainButtonIcon(main, i)});
    Picture2 = new ToolStrip(buttons, kSeparators, m_client);
    connect(Picture2, &ToolStrip::buttonReleased, this, &HelpWindow::showButtonTopic);

    Label1 = new QLabel(QStringLiteral("Click Above for a description of each button.  "), m_client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont big = Label1->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    Label1->setFont(big);

    lblHead = new QLabel(m_client);
    lblHead->setObjectName(QStringLiteral("lblHead"));
    lblHead->setTextFormat(Qt::PlainText);
    QFont head = lblHead->font();
    head.setBold(true);
    lblHead->setFont(head);

    Frame1 = new QFrame(m_client);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    auto *frameLayout = new QVBoxLayout(Frame1);
    auto *scroll = new QScrollArea(Frame1);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    lblWords = new QLabel;
    lblWords->setObjectName(QStringLiteral("lblWords"));
    lblWords->setTextFormat(Qt::PlainText);
    lblWords->setWordWrap(true);
    lblWords->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblWords->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette grey = lblWords->palette();
    grey.setColor(QPalette::WindowText, QColor(102, 102, 102));
    grey.setColor(QPalette::Text, QColor(102, 102, 102));
    lblWords->setPalette(grey);
    scroll->setWidget(lblWords);
    frameLayout->addWidget(scroll);

    cmdClose = new QPushButton(QStringLiteral("Close"), m_client);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    resize(560, 470);
    move(main.pos());
    showTopic(HelpTopics::introHeading(), HelpTopics::introBody());
}

void HelpWindow::showTopic(const QString &heading, const QString &words)
{
    lblHead->setText(heading);
    lblWords->setText(words);
}

void HelpWindow::showButtonTopic(int index)
{
    Label1->setText(QStringLiteral("Pelmora"));
    showTopic(HelpTopics::buttonHeading(), HelpTopics::buttonText(index));
}

void HelpWindow::placeControls()
{
    const int w = m_client->width();
    const int h = m_client->height();
    Picture2->setGeometry(0, 0, w, 450 / kTwipsPerPixel);
    Label1->setGeometry(8, 36, w - 16, 40);
    lblHead->setGeometry(12, 88, w - 24, 22);
    cmdClose->adjustSize();
    cmdClose->move(w - cmdClose->width() - 12, h - cmdClose->height() - 10);
    Frame1->setGeometry(12, 114, w - 24, cmdClose->y() - 10 - 114);
}

bool HelpWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client) {
        switch (event->type()) {
        case QEvent::Resize:
            placeControls();
            break;
        case QEvent::MouseMove:
            Picture2->hover(100);
            break;
        case QEvent::Paint: {
            // Etched lines under the strip and under the title.
            QPainter p(m_client);
            const int w = m_client->width();
            const QColor light(228, 228, 228), dark(128, 128, 128);
            for (const auto &[y, colour] : {std::pair{450, light}, {463, dark}, {1220, light}, {1233, dark}}) {
                p.setPen(colour);
                // Rounded, not truncated: 450 and 463 twips are rows 30 and 31, not both row 30.
                const int row = qRound(y / double(kTwipsPerPixel));
                p.drawLine(0, row, w, row);
            }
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
    if (PageWindow *page = m_main.activePage())
        page->editor()->setFocus();
    m_main.setWindowState(m_main.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    event->accept();
}
