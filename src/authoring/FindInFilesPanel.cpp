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

    const auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    findField = named(new QLineEdit(this), "txtFindFiles");
    findField->setClearButtonEnabled(true);
    replaceField = named(new QLineEdit(this), "txtReplaceFiles");
    replaceField->setClearButtonEnabled(true);
    folderField = named(new QLineEdit(this), "txtFilesFolder");
    patternsField = named(new QLineEdit(QStringLiteral("*.html;*.css;*.js"), this), "txtFilesPatterns");
    patternsField->setToolTip(tr("File name patterns, separated by \";\"; empty for every file"));
    matchCase = named(new QCheckBox(tr("Match &case"), this), "chkFilesCase");
    wholeWord = named(new QCheckBox(tr("&Whole word"), this), "chkFilesWord");
    regex = named(new QCheckBox(tr("Regular e&xpression"), this), "chkFilesRegex");
    browseButton = named(new QPushButton(tr("&Browse..."), this), "cmdFilesBrowse");
    findButton = named(new QPushButton(tr("&Find"), this), "cmdFilesFind");
    previewButton = named(new QPushButton(tr("&Preview"), this), "cmdFilesPreview");
    previewButton->setToolTip(tr("Shows what each line becomes; nothing is changed yet"));
    replaceAllButton = named(new QPushButton(tr("Replace &All"), this), "cmdFilesReplaceAll");
    cancelButton = named(new QPushButton(tr("Cancel"), this), "cmdFilesCancel");
    replaceLabel = label(tr("Replace wit&h:"), replaceField);

    form->addWidget(label(tr("Fi&nd:"), findField), 0, 0);
    form->addWidget(findField, 0, 1);
    form->addWidget(replaceLabel, 0, 2);
    form->addWidget(replaceField, 0, 3);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(matchCase);
    boxes->addWidget(wholeWord);
    boxes->addWidget(regex);
    boxes->addStretch(1);
    form->addLayout(boxes, 0, 4);
    form->addWidget(label(tr("In f&older:"), folderField), 1, 0);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(folderField, 1);
    folderRow->addWidget(browseButton);
    form->addLayout(folderRow, 1, 1);
    form->addWidget(label(tr("F&iles:"), patternsField), 1, 2);
    form->addWidget(patternsField, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(findButton);
    buttons->addWidget(previewButton);
    buttons->addWidget(replaceAllButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    form->addLayout(buttons, 1, 4);
    form->setColumnStretch(1, 3);
    form->setColumnStretch(3, 2);

    results = named(new QTreeWidget(this), "lstFilesResults");
    results->setAccessibleName(tr("Find in Files results"));
    results->setUniformRowHeights(true);
    results->setHeaderLabels({tr("Line"), tr("Text"), tr("Becomes")});
    results->header()->setStretchLastSection(true);
    results->setColumnWidth(0, fontMetrics().horizontalAdvance(QStringLiteral("9999999")) + 24);
    layout->addWidget(results, 1);
    summary = named(new QLabel(this), "lblFilesSummary");
    summary->setTextFormat(Qt::PlainText);
    layout->addWidget(summary);

    for (QLineEdit *field : {findField, replaceField})
        connect(field, &QLineEdit::textEdited, this, &FindInFilesPanel::queryEdited);
    for (QCheckBox *box : {matchCase, wholeWord, regex})
        connect(box, &QCheckBox::toggled, this, &FindInFilesPanel::queryEdited);
    connect(folderField, &QLineEdit::textChanged, this, &FindInFilesPanel::queryEdited);
    connect(patternsField, &QLineEdit::textEdited, this, &FindInFilesPanel::queryEdited);
    setReplaceShown(false);
    setRunning(false);
}

void FindInFilesPanel::setReplaceShown(bool shown)
{
    for (QWidget *w : std::initializer_list<QWidget *>{replaceLabel, replaceField, previewButton, replaceAllButton})
        w->setVisible(shown);
    results->setColumnHidden(2, !shown);
    findButton->setDefault(!shown);
}

bool FindInFilesPanel::replaceShown() const
{
    return !replaceField->isHidden();
}

FindEngine::SearchOptions FindInFilesPanel::options() const
{
    return {matchCase->isChecked(), wholeWord->isChecked(), regex->isChecked()};
}

void FindInFilesPanel::setRunning(bool running)
{
    findButton->setEnabled(!running);
    previewButton->setEnabled(!running);
    cancelButton->setEnabled(running);
    if (running)
        replaceAllButton->setEnabled(false);
}
