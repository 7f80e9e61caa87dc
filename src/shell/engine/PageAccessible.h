#pragma once

#include "shell/engine/PageEditorView.h"

#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleWidget>

#include <memory>

class QsciScintillaBase;

// What assistive tools see of a page's text: the engine widget as editable text whose offsets
// are QString indexes (UTF-16 units), each found through the engine's UTF-16 line index, so no
// answer and no change report counts characters from the start of the page.
class PageAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface
{
public:
    explicit PageAccessible(QsciScintillaBase *engine);

    // Makes this the accessible of engine (and of every engine attached) and reports the
    // engine's edits, caret moves and selections to assistive tools while one listens.
    // The engine then has to send its change notifications before each change
    // (SC_MOD_BEFOREINSERT, SC_MOD_BEFOREDELETE), which is what tuneEngine sets.
    static void attach(QsciScintillaBase *engine);

    // The engine's UTF-16 line index, which the conversions below make on first need. The
    // engine keeps it up to date through every insertion, which costs more than the insertion
    // itself when a large page is read in: a page's text is set without it (dropIndex).
    // Typing, moving the caret, selecting and painting never need it; a command that counts
    // characters (Find, the accessible text) makes it once, with the busy pointer on a large page.
    static bool hasIndex(const QsciScintillaBase *engine);
    static void ensureIndex(const QsciScintillaBase *engine);
    static void dropIndex(QsciScintillaBase *engine);

    // Conversions between UTF-16 offsets and the engine's byte positions, clamped to the text.
    static int offsetOf(const QsciScintillaBase *engine, long bytePos);
    static long positionOf(const QsciScintillaBase *engine, int offset);
    static int characterCount(const QsciScintillaBase *engine);

    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                         int *startOffset, int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    QsciScintillaBase *engine() const;
    // An edit made here is announced as soon as it is made (see PageEditorView).
    std::unique_ptr<PageEditorView::ChangeScope> changeScope() const;
    // The engine's selections that hold text, as indexes into its selection list.
    QList<int> filledSelections() const;
    // The segment of the given kind around offset, within its line (except NoBoundary).
    bool segmentAt(int offset, QAccessible::TextBoundaryType type, int *start, int *end) const;
};
