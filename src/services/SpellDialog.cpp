/*
 * Puts a SpellSession on screen one misspelt word at a time and turns the user's answers into
 * calls on that session. An answer takes two steps: the session is told, then moveOn() either
 * shows the word the session now stands on or closes the dialog as accepted. Cancel goes straight
 * to reject() and tells the session nothing. The session is held by reference, so it must outlive
 * the dialog.
 */
#include "services/SpellDialog.h"

#include "core/services/SpellSession.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The button is made without a parent; it gets the dialog as parent when the column is added to
// the grid.
QPushButton *addButton(QVBoxLayout *column, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    // Enter on a button that has the focus presses it; elsewhere Enter means Change.
    b->setAutoDefault(true);
    column->addWidget(b);
    return b;
}

} // namespace

SpellDialog::SpellDialog(SpellSession &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("SpellDialog"));
    setWindowTitle(tr("Spelling"));

    auto *grid = new QGridLayout(this);
    auto *notFound = new QLabel(tr("Not in &Dictionary:"));
    m_sentenceField = new QTextEdit;
    m_sentenceField->setObjectName(QStringLiteral("txtSentence"));
    m_sentenceField->setReadOnly(true);
    m_sentenceField->setMaximumHeight(90);
    notFound->setBuddy(m_sentenceField);
    auto *changeLabel = new QLabel(tr("C&hange To:"));
    m_changeToField = new QLineEdit;
    m_changeToField->setObjectName(QStringLiteral("txtChangeTo"));
    changeLabel->setBuddy(m_changeToField);
    auto *suggestLabel = new QLabel(tr("&Suggestions:"));
    m_suggestionList = new QListWidget;
    m_suggestionList->setObjectName(QStringLiteral("lstSuggestions"));
    suggestLabel->setBuddy(m_suggestionList);

    grid->addWidget(notFound, 0, 0);
    grid->addWidget(m_sentenceField, 1, 0);
    grid->addWidget(changeLabel, 2, 0);
    grid->addWidget(m_changeToField, 3, 0);
    grid->addWidget(suggestLabel, 4, 0);
    grid->addWidget(m_suggestionList, 5, 0);

    auto *column = new QVBoxLayout;
    m_ignoreButton = addButton(column, "cmdIgnore", tr("&Ignore"));
    m_ignoreAllButton = addButton(column, "cmdIgnoreAll", tr("I&gnore All"));
    m_changeButton = addButton(column, "cmdChange", tr("&Change"));
    m_changeAllButton = addButton(column, "cmdChangeAll", tr("Change A&ll"));
    m_addWordButton = addButton(column, "cmdAdd", tr("&Add"));
    column->addStretch();
    m_cancelButton = addButton(column, "cmdCancel", tr("Cancel"));
    // Column 1, rows 1 to 5: the first button lines up with the sentence field, not with the label
    // above it.
    grid->addLayout(column, 1, 1, 5, 1);
    m_changeButton->setDefault(true);

    connect(m_suggestionList, &QListWidget::currentTextChanged, m_changeToField, &QLineEdit::setText);
    // Enter reaches the default button (Change) from the box and the list alike; answering it
    // here as well would change the next word too, unseen.
    connect(m_suggestionList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The text is used before moveOn(), because showing the next word clears the list and
        // deletes item with it.
        m_session.change(item->text());
        moveOn();
    });
    connect(m_changeButton, &QPushButton::clicked, this, [this] {
        m_session.change(m_changeToField->text());
        moveOn();
    });
    connect(m_changeAllButton, &QPushButton::clicked, this, [this] {
        m_session.changeAll(m_changeToField->text());
        moveOn();
    });
    connect(m_ignoreButton, &QPushButton::clicked, this, [this] {
        m_session.ignore();
        moveOn();
    });
    connect(m_ignoreAllButton, &QPushButton::clicked, this, [this] {
        m_session.ignoreAll();
        moveOn();
    });
    connect(m_addWordButton, &QPushButton::clicked, this, [this] {
        m_session.addToDictionary();
        moveOn();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    resize(460, 300);
    // Last, since it fills the widgets made above and needs a current word in the session.
    showCurrent();
}

QString SpellDialog::currentWord() const
{
    return m_session.current().word;
}

void SpellDialog::showCurrent()
{
    const SpellSession::Misspelling &m = m_session.current();
    const QString before = m.sentence.left(m.offsetInSentence);
    const QString after = m.sentence.mid(m.offsetInSentence + m.word.size());
    // The three parts are escaped one by one, so a "<" in the page's text shows as itself and only
    // the tags added here act as markup.
    m_sentenceField->setHtml(before.toHtmlEscaped() + QStringLiteral("<b><font color=\"#c00000\">")
                         + m.word.toHtmlEscaped() + QStringLiteral("</font></b>") + after.toHtmlEscaped());
    // Clearing can send an empty currentTextChanged, which blanks the Change To field; that is why
    // the field is filled further down.
    m_suggestionList->clear();
    const QStringList suggestions = m_session.suggestions();
    m_suggestionList->addItems(suggestions);
    // Without suggestions the misspelt word itself is offered for editing.
    m_changeToField->setText(suggestions.isEmpty() ? m.word : suggestions.first());
    if (!suggestions.isEmpty())
        m_suggestionList->setCurrentRow(0);
    // With all of it selected, the first key typed replaces the proposal.
    m_changeToField->setFocus();
    m_changeToField->selectAll();
}

void SpellDialog::moveOn()
{
    if (m_session.atWord())
        showCurrent();
    else
        accept();
}
