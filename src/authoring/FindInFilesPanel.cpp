/*
 * Lays out a query form above a results tree and passes clicks, edits and activated rows on as
 * signals; no searching happens here. The constructor creates the widgets, places them in a grid,
 * wires them and then sets the starting state: find mode, nothing running. After that the owner
 * reads the query through the getters and steers the panel through its setters. The third results
 * column is shared between setReplaceShown and showBecomes, so whichever is called last decides
 * whether it shows.
 */
#include "authoring/FindInFilesPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Hands back the same pointer with its own type, so a widget can be created, named and stored in
// one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

FindInFilesPanel::FindInFilesPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("findFilesPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    auto *form = new QGridLayout;
    form->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);

    // The buddy has to exist already, so each field is created before its label. The label's
    // mnemonic then moves the focus to that field.
    const auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    m_findField = named(new QLineEdit(this), "txtFindFiles");
    m_findField->setClearButtonEnabled(true);
    m_replaceField = named(new QLineEdit(this), "txtReplaceFiles");
    m_replaceField->setClearButtonEnabled(true);
    m_folderField = named(new QLineEdit(this), "txtFilesFolder");
    m_patternsField = named(new QLineEdit(QStringLiteral("*.html;*.css;*.js"), this), "txtFilesPatterns");
    m_patternsField->setToolTip(tr("File name patterns, separated by \";\"; empty for every file"));
    m_matchCase = named(new QCheckBox(tr("&Match case"), this), "chkFilesCase");
    m_wholeWord = named(new QCheckBox(tr("Whole wo&rd"), this), "chkFilesWord");
    m_regex = named(new QCheckBox(tr("Regular e&xpression"), this), "chkFilesRegex");
    m_browseButton = named(new QPushButton(tr("&Browse..."), this), "cmdFilesBrowse");
    m_findButton = named(new QPushButton(tr("Fin&d"), this), "cmdFilesFind");
    m_previewButton = named(new QPushButton(tr("Pre&view"), this), "cmdFilesPreview");
    m_previewButton->setToolTip(tr("Shows what each line becomes; nothing is changed yet"));
    m_replaceAllButton = named(new QPushButton(tr("Replace &All"), this), "cmdFilesReplaceAll");
    m_cancelButton = named(new QPushButton(tr("Cancel"), this), "cmdFilesCancel");
    // Kept as a member, unlike the other labels, because setReplaceShown hides it together with
    // its field.
    m_replaceLabel = label(tr("Re&place with:"), m_replaceField);

    form->addWidget(label(tr("Fi&nd:"), m_findField), 0, 0);
    form->addWidget(m_findField, 0, 1);
    form->addWidget(m_replaceLabel, 0, 2);
    form->addWidget(m_replaceField, 0, 3);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(m_matchCase);
    boxes->addWidget(m_wholeWord);
    boxes->addWidget(m_regex);
    boxes->addStretch(1);
    form->addLayout(boxes, 0, 4);
    form->addWidget(label(tr("In fo&lder:"), m_folderField), 1, 0);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderField, 1);
    folderRow->addWidget(m_browseButton);
    form->addLayout(folderRow, 1, 1);
    form->addWidget(label(tr("F&iles:"), m_patternsField), 1, 2);
    form->addWidget(m_patternsField, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_findButton);
    buttons->addWidget(m_previewButton);
    buttons->addWidget(m_replaceAllButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    form->addLayout(buttons, 1, 4);
    // Spare width goes to the two field columns in the ratio 3 to 2: of 100 extra pixels, about 60
    // go to column 1 and 40 to column 3.
    form->setColumnStretch(1, 3);
    form->setColumnStretch(3, 2);

    m_results = named(new QTreeWidget(this), "lstFilesResults");
    m_results->setAccessibleName(tr("Find in Files results"));
    // The view measures one row and uses that height for the rest, which keeps long result lists
    // quick but requires rows of equal height.
    m_results->setUniformRowHeights(true);
    m_results->setHeaderLabels({tr("Line"), tr("Text"), tr("Becomes")});
    m_results->header()->setStretchLastSection(true);
    // Room for a seven-digit line number in the current font, plus 24 pixels.
    m_results->setColumnWidth(0, fontMetrics().horizontalAdvance(QStringLiteral("9999999")) + 24);
    layout->addWidget(m_results, 1);
    m_summary = named(new QLabel(this), "lblFilesSummary");
    // Markup characters in a summary appear as they are instead of being read as rich text.
    m_summary->setTextFormat(Qt::PlainText);
    layout->addWidget(m_summary);

    // textEdited reports typing but not setText, so setFindText does not emit queryEdited.
    for (QLineEdit *field : {m_findField, m_replaceField})
        connect(field, &QLineEdit::textEdited, this, &FindInFilesPanel::queryEdited);
    for (QCheckBox *box : {m_matchCase, m_wholeWord, m_regex})
        connect(box, &QCheckBox::toggled, this, &FindInFilesPanel::queryEdited);
    // textChanged also reports setText, so a folder filled in through setFolderText emits
    // queryEdited just as typing does.
    connect(m_folderField, &QLineEdit::textChanged, this, &FindInFilesPanel::queryEdited);
    connect(m_patternsField, &QLineEdit::textEdited, this, &FindInFilesPanel::queryEdited);
    connect(m_findButton, &QPushButton::clicked, this, &FindInFilesPanel::findRequested);
    connect(m_previewButton, &QPushButton::clicked, this, &FindInFilesPanel::previewRequested);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindInFilesPanel::replaceAllRequested);
    connect(m_cancelButton, &QPushButton::clicked, this, &FindInFilesPanel::cancelRequested);
    connect(m_browseButton, &QPushButton::clicked, this, &FindInFilesPanel::browseRequested);
    for (QLineEdit *field : {m_findField, m_replaceField, m_folderField, m_patternsField})
        connect(field, &QLineEdit::returnPressed, this, &FindInFilesPanel::enterPressed);
    connect(m_results, &QTreeWidget::itemActivated, this, &FindInFilesPanel::resultActivated);
    setReplaceShown(false);
    setRunning(false);
}

void FindInFilesPanel::setReplaceShown(bool shown)
{
    // The list type is spelled out because the pointers have different classes and no common type
    // could be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{m_replaceLabel, m_replaceField, m_previewButton, m_replaceAllButton})
        w->setVisible(shown);
    m_results->setColumnHidden(2, !shown);
    m_findButton->setDefault(!shown);
}

bool FindInFilesPanel::replaceShown() const
{
    // isHidden tells whether the field itself was hidden. isVisible would also be false while the
    // whole panel is hidden, and the replace mode would be lost from view.
    return !m_replaceField->isHidden();
}

FindEngine::SearchOptions FindInFilesPanel::options() const
{
    // The values are matched by position, so their order must follow the order of the fields in
    // SearchOptions.
    return {m_matchCase->isChecked(), m_wholeWord->isChecked(), m_regex->isChecked()};
}

void FindInFilesPanel::setRunning(bool running)
{
    m_findButton->setEnabled(!running);
    m_previewButton->setEnabled(!running);
    m_cancelButton->setEnabled(running);
    // A start turns Replace All off, but the end of a run does not turn it back on; that takes a
    // separate setReplaceAllEnabled call.
    if (running)
        m_replaceAllButton->setEnabled(false);
}

QString FindInFilesPanel::findText() const
{
    return m_findField->text();
}

void FindInFilesPanel::setFindText(const QString &text)
{
    m_findField->setText(text);
}

QString FindInFilesPanel::replacement() const
{
    return m_replaceField->text();
}

QString FindInFilesPanel::folderText() const
{
    return m_folderField->text();
}

void FindInFilesPanel::setFolderText(const QString &text)
{
    m_folderField->setText(text);
}

QString FindInFilesPanel::patterns() const
{
    return m_patternsField->text();
}

void FindInFilesPanel::focusFind()
{
    m_findField->setFocus();
    m_findField->selectAll();
}

void FindInFilesPanel::clearResults()
{
    // Clearing deletes the row items, so pointers to rows added earlier must not be used
    // afterwards.
    m_results->clear();
}

void FindInFilesPanel::showBecomes(bool preview)
{
    m_results->setColumnHidden(2, !preview);
    // The text and what it becomes share the width.
    const int width = m_results->viewport()->width() - m_results->columnWidth(0);
    // Half of what column 0 leaves goes to the text, and the stretched last column takes the rest:
    // a viewport of 700 with a first column of 100 gives 300 each. The width can be zero or less
    // before the panel is laid out, and then the column is left alone.
    if (preview && width > 0)
        m_results->setColumnWidth(1, width / 2);
}

void FindInFilesPanel::addResults(const QList<QTreeWidgetItem *> &rows)
{
    // The rows must be in the tree first, since spanning and expanding are view settings that do
    // nothing on an item without a tree.
    m_results->addTopLevelItems(rows);
    for (QTreeWidgetItem *row : rows) {
        row->setFirstColumnSpanned(true);
        row->setExpanded(true);
    }
}

void FindInFilesPanel::setSummary(const QString &text)
{
    m_summary->setText(text);
}

void FindInFilesPanel::setReplaceAllEnabled(bool enabled)
{
    m_replaceAllButton->setEnabled(enabled);
}
