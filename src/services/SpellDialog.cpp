/*
 * Lays out the spelling dialog and steps a SpellSession through its words. An answering button
 * first tells the session what to do with the current word and then calls moveOn(), which either
 * fills the widgets again for the next word or accepts the dialog. The dialog keeps no position of
 * its own: word, sentence and suggestions are read from the session for each display. The session
 * is held by reference, so it has to outlive the dialog.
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

// The button starts without a parent; the dialog adopts it when the column is added to the grid.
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
    sentenceField = new QTextEdit;
    sentenceField->setObjectName(QStringLiteral("txtSentence"));
    sentenceField->setReadOnly(true);
    sentenceField->setMaximumHeight(90);
    notFound->setBuddy(sentenceField);
    auto *changeLabel = new QLabel(tr("C&hange To:"));
    changeToField = new QLineEdit;
    changeToField->setObjectName(QStringLiteral("txtChangeTo"));
    changeLabel->setBuddy(changeToField);
    auto *suggestLabel = new QLabel(tr("&Suggestions:"));
    suggestionList = new QListWidget;
    suggestionList->setObjectName(QStringLiteral("lstSuggestions"));
    suggestLabel->setBuddy(suggestionList);

    grid->addWidget(notFound, 0, 0);
    grid->addWidget(sentenceField, 1, 0);
    grid->addWidget(changeLabel, 2, 0);
    grid->addWidget(changeToField, 3, 0);
    grid->addWidget(suggestLabel, 4, 0);
    grid->addWidget(suggestionList, 5, 0);

    auto *column = new QVBoxLayout;
    ignoreButton = addButton(column, "cmdIgnore", QStringLiteral("&Ignore"));
    ignoreAllButton = addButton(column, "cmdIgnoreAll", QStringLiteral("I&gnore All"));
    changeButton = addButton(column, "cmdChange", QStringLiteral("&Change"));
    changeAllButton = addButton(column, "cmdChangeAll", QStringLiteral("Change A&ll"));
    addWordButton = addButton(column, "cmdAdd", QStringLiteral("&Add"));
    column->addStretch();
    cancelButton = addButton(column, "cmdCancel", QStringLiteral("Cancel"));
    grid->addLayout(column, 1, 1, 5, 1);
    changeButton->setDefault(true);

    // Choosing a suggestion copies it to the box, so the Change buttons need to read only the box.
    connect(suggestionList, &QListWidget::currentTextChanged, changeToField, &QLineEdit::setText);
    // Enter reaches the default button (Change) from the box and the list alike; answering it
    // here as well would change the next word too, unseen.
    connect(suggestionList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The text is taken before moveOn(), which clears the list and deletes the item.
        m_session.change(item->text());
        moveOn();
    });
    connect(changeButton, &QPushButton::clicked, this, [this] {
        m_session.change(changeToField->text());
        moveOn();
    });
    connect(changeAllButton, &QPushButton::clicked, this, [this] {
        m_session.changeAll(changeToField->text());
        moveOn();
    });
    connect(ignoreButton, &QPushButton::clicked, this, [this] {
        m_session.ignore();
        moveOn();
    });
    connect(ignoreAllButton, &QPushButton::clicked, this, [this] {
        m_session.ignoreAll();
        moveOn();
    });
    connect(addWordButton, &QPushButton::clicked, this, [this] {
        m_session.addToDictionary();
        moveOn();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    resize(460, 300);
    // Comes last, as it writes to the widgets made above and reads the session's current word.
    showCurrent();
}

QString SpellDialog::currentWord() const
{
    return m_session.current().word;
}

void SpellDialog::showCurrent()
{
    const SpellSession::Misspelling &m = m_session.current();
    // The sentence is cut around the word: in "He recieved it", with offset 3 and 8 letters,
    // before is "He " and after is " it".
    const QString before = m.sentence.left(m.offsetInSentence);
    const QString after = m.sentence.mid(m.offsetInSentence + m.word.size());
    // Each piece is escaped by itself, so a "<" or "&" in the user's text shows as typed and only
    // the tags added here act as markup.
    sentenceField->setHtml(before.toHtmlEscaped() + QStringLiteral("<b><font color=\"#c00000\">")
                         + m.word.toHtmlEscaped() + QStringLiteral("</font></b>") + after.toHtmlEscaped());
    suggestionList->clear();
    const QStringList suggestions = m_session.suggestions();
    suggestionList->addItems(suggestions);
    // Without suggestions the misspelt word itself is offered, ready to be corrected by hand.
    changeToField->setText(suggestions.isEmpty() ? m.word : suggestions.first());
    if (!suggestions.isEmpty())
        suggestionList->setCurrentRow(0);
    // Focus returns from the button just pressed, and the selected text is replaced by the first
    // letter typed.
    changeToField->setFocus();
    changeToField->selectAll();
}

// Call it only after the session has been given an answer; otherwise the same word is shown again.
void SpellDialog::moveOn()
{
    if (m_session.atWord())
        showCurrent();
    else
        accept();
}
