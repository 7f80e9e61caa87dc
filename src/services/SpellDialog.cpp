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
    setWindowTitle(QStringLiteral("Spelling"));

    auto *grid = new QGridLayout(this);
    auto *notFound = new QLabel(QStringLiteral("Not in &Dictionary:"));
    txtSentence = new QTextEdit;
    txtSentence->setObjectName(QStringLiteral("txtSentence"));
    txtSentence->setReadOnly(true);
    txtSentence->setMaximumHeight(90);
    notFound->setBuddy(txtSentence);
    auto *changeLabel = new QLabel(QStringLiteral("C&hange To:"));
    txtChangeTo = new QLineEdit;
    txtChangeTo->setObjectName(QStringLiteral("txtChangeTo"));
    changeLabel->setBuddy(txtChangeTo);
    auto *suggestLabel = new QLabel(QStringLiteral("&Suggestions:"));
    lstSuggestions = new QListWidget;
    lstSuggestions->setObjectName(QStringLiteral("lstSuggestions"));
    suggestLabel->setBuddy(lstSuggestions);

    grid->addWidget(notFound, 0, 0);
    grid->addWidget(txtSentence, 1, 0);
    grid->addWidget(changeLabel, 2, 0);
    grid->addWidget(txtChangeTo, 3, 0);
    grid->addWidget(suggestLabel, 4, 0);
    grid->addWidget(lstSuggestions, 5, 0);

    auto *column = new QVBoxLayout;
    cmdIgnore = addButton(column, "cmdIgnore", QStringLiteral("&Ignore"));
    cmdIgnoreAll = addButton(column, "cmdIgnoreAll", QStringLiteral("I&gnore All"));
    cmdChange = addButton(column, "cmdChange", QStringLiteral("&Change"));
    cmdChangeAll = addButton(column, "cmdChangeAll", QStringLiteral("Change A&ll"));
    cmdAdd = addButton(column, "cmdAdd", QStringLiteral("&Add"));
    column->addStretch();
    cmdCancel = addButton(column, "cmdCancel", QStringLiteral("Cancel"));
    grid->addLayout(column, 1, 1, 5, 1);
    cmdChange->setDefault(true);

    connect(lstSuggestions, &QListWidget::currentTextChanged, txtChangeTo, &QLineEdit::setText);
    // Enter reaches the default button (Change) from the box and the list alike; answering it
    // here as well would change the next word too, unseen.
    connect(lstSuggestions, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        m_session.change(item->text());
        moveOn();
    });
    connect(cmdChange, &QPushButton::clicked, this, [this] {
        m_session.change(txtChangeTo->text());
        moveOn();
    });
    connect(cmdChangeAll, &QPushButton::clicked, this, [this] {
        m_session.changeAll(txtChangeTo->text());
        moveOn();
    });
    connect(cmdIgnore, &QPushButton::clicked, this, [this] {
        m_session.ignore();
        moveOn();
    });
    connect(cmdIgnoreAll, &QPushButton::clicked, this, [this] {
        m_session.ignoreAll();
        moveOn();
    });
    connect(cmdAdd, &QPushButton::clicked, this, [this] {
        m_session.addToDictionary();
        moveOn();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(460, 300);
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
    txtSentence->setHtml(before.toHtmlEscaped() + QStringLiteral("<b><font color=\"#c00000\">")
                         + m.word.toHtmlEscaped() + QStringLiteral("</font></b>") + after.toHtmlEscaped());
    lstSuggestions->clear();
    const QStringList suggestions = m_session.suggestions();
    lstSuggestions->addItems(suggestions);
    txtChangeTo->setText(suggestions.isEmpty() ? m.word : suggestions.first());
    if (!suggestions.isEmpty())
        lstSuggestions->setCurrentRow(0);
    txtChangeTo->setFocus();
    txtChangeTo->selectAll();
}

void SpellDialog::moveOn()
{
    if (m_session.atWord())
        showCurrent();
    else
        accept();
}
