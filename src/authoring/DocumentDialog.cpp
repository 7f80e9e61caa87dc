#include "authoring/DocumentDialog.h"

#include "shell/PageEditor.h"
#include "shell/PageWindow.h"
#include "shell/ScreenFit.h"
#include "shell/Workspace.h"
#include "core/common/Logging.h"
#include "core/common/Prompter.h"
#include "core/files/EditorSettings.h"

#include <QCheckBox>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

DocumentDialog::DocumentDialog(Workspace &workspace, const QString &caption)
    : QWidget(&workspace.window(), Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_workspace(workspace)
    , m_page(workspace.activePage())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    m_watch.setInterval(200);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (!m_page)
            close();
    });
    m_watch.start();
}

QPushButton *DocumentDialog::makeButton(const QString &caption, const char *name)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void DocumentDialog::addSearchBoxes(const QString &section, const FindEngine::SearchOptions &defaults, int x, int y)
{
    const EditorSettings &settings = m_workspace.settings();
    const auto box = [&](const QString &caption, const char *name, const char *key, bool def) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        const QString k = QString::fromLatin1(key);
        const QString stored = settings.value(section, k, QString());
        b->setChecked(stored.isEmpty() ? def : stored == QLatin1String("1"));
        connect(b, &QCheckBox::toggled, this, [this, section, k](bool on) {
            m_workspace.settings().setValue(section, k, on ? QStringLiteral("1") : QStringLiteral("0"));
        });
        b->adjustSize();
        b->move(x, y);
        x += b->width() + 8;
        return b;
    };
    m_matchCaseBox = box(tr("Match case"), "chkMatchCase", "MatchCase", defaults.matchCase);
    m_wholeWordBox = box(tr("Whole word"), "chkWholeWord", "WholeWord", defaults.wholeWord);
    m_regexBox = box(tr("Regular expression"), "chkRegex", "RegularExpression", defaults.regex);
}

FindEngine::SearchOptions DocumentDialog::searchOptions() const
{
    FindEngine::SearchOptions o;
    o.matchCase = m_matchCaseBox && m_matchCaseBox->isChecked();
    o.wholeWord = m_wholeWordBox && m_wholeWordBox->isChecked();
    o.regex = m_regexBox && m_regexBox->isChecked();
    return o;
}

bool DocumentDialog::validSearch(const FindEngine::Search &search, const QString &title)
{
    if (search.isValid())
        return true;
    qCWarning(lcAuthoring) << "invalid regular expression:" << search.error();
    m_workspace.prompter().message(title, tr("The regular expression is not valid."), MsgButtons::Ok,
                                   MsgIcon::Exclamation, true, search.error());
    return false;
}

PageWindow *DocumentDialog::raisePage()
{
    if (!m_page)
        return nullptr;
    m_workspace.activatePage(m_page);
    m_page->raise();
    return m_page;
}

void DocumentDialog::focusPage(PageWindow *page)
{
    if (!page)
        return;
    // A command run from the keyboard leaves the keyboard here: the next Enter goes on
    // with the search instead of typing over the match the page now shows selected.
    if (m_byKeyboard && !m_closing && isVisible())
        return;
    m_workspace.window().activateWindow();
    page->editor()->setFocus();
}

void DocumentDialog::finishPendingClose()
{
    if (m_closePending) {
        m_closePending = false;
        close();
    }
}

void DocumentDialog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || m_closing)
        return;
    if (!isActiveWindow())
        return;
    // A click into another field may be what activates the dialog; that field keeps the
    // focus the click gave it, so the typing that follows lands where the user clicked.
    if (m_clickedField && m_clickedField == focusWidget())
        return;
    if (QLineEdit *field = firstField())
        field->setFocus(Qt::ActiveWindowFocusReason);
}

bool DocumentDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The window system may report the activation only after the click is over, and
    // more than once; the click counts until the user types or clicks again.
    if (event->type() == QEvent::MouseButtonPress) {
        m_clickedField = isActiveWindow() ? nullptr : qobject_cast<QLineEdit *>(watched);
        m_byKeyboard = false;
    } else if (event->type() == QEvent::KeyPress) {
        m_clickedField = nullptr;
        m_byKeyboard = true;
    }
    return QWidget::eventFilter(watched, event);
}

void DocumentDialog::closeEvent(QCloseEvent *event)
{
    if (isBusy()) {
        // The command holds the page's text; it stops at its next pause and then closes us.
        m_closePending = true;
        stopBusy();
        event->ignore();
        return;
    }
    m_closing = true;
    m_watch.stop();
    hide();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (PageWindow *active = m_workspace.activePage())
        focusPage(active);
    event->accept();
}

void DocumentDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window frame is known from here on; the placement rules count it.
    if (!m_placed) {
        m_placed = true;
        place();
        // Beside a main window near the screen's edge the place may lie partly off it.
        ScreenFit::keepOnScreen(*this);
        for (QLineEdit *field : findChildren<QLineEdit *>())
            field->installEventFilter(this);
        for (QPushButton *button : findChildren<QPushButton *>())
            button->installEventFilter(this);
    }
}

void DocumentDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // The button with the focus, else the dialog's default one; none while a command runs.
        auto *button = qobject_cast<QPushButton *>(focusWidget());
        if (!button)
            button = defaultButton();
        if (button && button->isEnabled() && button->isVisible() && !isBusy())
            button->click();
        event->accept();
        return;
    }
    case Qt::Key_Escape:
        event->accept();
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

QRect DocumentDialog::searchBoxesArea() const
{
    return m_matchCaseBox->geometry().united(m_wholeWordBox->geometry()).united(m_regexBox->geometry());
}
