#pragma once

#include "core/authoring/PageLanguage.h"
#include "core/files/DisplayOptions.h"

#include <QColor>
#include <QFont>
#include <QPair>
#include <QKeyEvent>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class PageEditorAids;
class PageEditorView;
class QWidget;

// The page's text control: a plain-text editor on an editing engine it keeps to itself, with
// the members the rest of the program relies on. Positions are character offsets counted as
// QString indexes into its text (UTF-16 units); a line break inside the control is always one
// character ("\n"), whatever the file had.
//
// The editor owns its widget (widget()), created as a child of the parent given here; that
// widget is what takes the focus and the keys and what a layout places.
class PageEditor : public QObject
{
    Q_OBJECT

public:
    explicit PageEditor(QWidget *parent = nullptr);
    ~PageEditor() override;

    // The text widget, the one that has the focus while the page is edited.
    QWidget *widget() const;
    // The part of widget() the text is drawn in: mouse events and drops arrive there.
    QWidget *viewport() const;

    // Whole text. Setting it replaces all and counts as a change; CR LF and lone CR become "\n".
    QString text() const;
    void setText(const QString &text);
    // Replaces the whole text as one step Undo takes back (setText clears the undo history).
    void replaceWholeText(const QString &text);
    // The same for UTF-8 bytes, without a UTF-16 copy or per-line notifications of a large page.
    void replaceAllUndoable(const QByteArray &utf8);
    // The same as UTF-8 bytes, the engine's own form: no UTF-16 copy of a large page.
    // Lengths are passed, never NUL-terminated strings, so a NUL character survives.
    QByteArray utf8Text() const;
    // False, with the text left empty, when the engine had no room for it.
    bool setUtf8Text(const QByteArray &utf8);
    // As setUtf8Text, the text coming in pieces: fill hands each piece to append in turn,
    // into room made first for capacity bytes, so a large page is not held twice. When fill
    // answers false, or the engine has no room for all of it, the text is left empty and
    // the answer is false.
    using Append = std::function<void(QByteArrayView piece)>;
    bool setUtf8TextFrom(qint64 capacity, const std::function<bool(const Append &append)> &fill);
    int textLength() const;
    // length characters from start, without copying the whole text.
    QString textRange(int start, int length) const;

    int selStart() const;
    // Places the caret; the selection becomes empty.
    void setSelStart(int pos);
    int selLength() const;
    // Selects length characters from the current selection start.
    void setSelLength(int length);
    void select(int start, int length);
    QString selText() const;
    // Replaces the selection (inserts at the caret when nothing is selected); the caret ends after it.
    void setSelText(const QString &text);
    // When run stands just before the selection, it goes and the caret takes its place
    // (a selected text stays where it was); false when it is not there. Works on the
    // engine's bytes: no character count along the line.
    bool removeRunBeforeSelection(const QString &run);

    // A strip across the top of the text (nullptr removes it); the editor does not own it.
    void setTopBar(QWidget *bar);

    bool dataChanged() const;
    void setDataChanged(bool changed);

    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    // 1 wraps lines at the window's edge, 1,000,000 shows each line unwrapped.
    int rightMargin() const { return m_rightMargin; }
    void setRightMargin(int margin);
    // Whether the text is shown wrapped at the window's edge now.
    bool wordWrap() const;

    // The font as chosen; every style draws in it, or in a fixed-width face when the chosen
    // one is not installed.
    QFont font() const;
    void setFont(const QFont &font);
    // The point size the text is drawn at (setFont sets it).
    int textPointSize() const;

    void setFocus();
    bool hasFocus() const;

    int getLineFromChar(int pos) const;
    // The line of the selection's start (of the caret when nothing is selected).
    int selStartLine() const;
    // The caret's line and its column in characters from the line's start, both 0-based.
    int caretLine() const;
    int caretColumn() const;
    // Where the character at pos is drawn, in viewport() coordinates.
    QRect characterRect(int pos) const;

    enum FindOption { FindWholeWord = 2, FindMatchCase = 4, FindNoHighlight = 8 };
    // Offset of the first match at or after start (before end when end >= 0), -1 when none.
    // Without FindMatchCase letter case is ignored. The match is selected unless FindNoHighlight.
    int find(const QString &what, int start = 0, int end = -1, int options = 0);

    bool canUndo() const;
    void undo();
    bool canRedo() const;
    void redo();
    void clearUndo();

    // Line operations: lines are runs of text between line breaks, never wrapped rows.
    int lineCount() const;
    int lineIndex(int line) const;
    int lineLength(int offset) const;
    QString getLine(int line) const;

    static QString normalizeLineBreaks(const QString &text);

    // How the page is coloured and helped; Plain until the page's type is set.
    PageLanguage language() const;
    void setLanguage(PageLanguage language);
    DisplayOptions displayOptions() const;
    void setDisplayOptions(const DisplayOptions &options);

    // The selection, or the caret when nothing is selected, between open and close, as
    // one step Undo takes back. With a selection the caret ends after close, without one
    // between the two.
    void wrapSelection(const QString &open, const QString &close);

    // The caret at a line and column (both 0-based, the column in characters), scrolled into view.
    void goTo(int line, int column);
    // Lines (0-based) marked in the margin; an empty list clears the marks.
    void setMarkedLines(const QList<int> &lines);
    QList<int> markedLines() const;

    // Character offsets of the tag pair highlighted around the caret: the start of the
    // start tag and of the end tag, or (-1, -1).
    QPair<int, int> highlightedTagPair() const;
    // True while a completion list is shown.
    bool completionListShown() const;
    // The engine's fold level of a line says it starts a foldable part.
    bool isFoldPoint(int line) const;
    // Folds every foldable part; whether a line is shown (not inside a folded part).
    void foldAll();
    bool lineShown(int line) const;
    // The colour a character is drawn in, and the name of its style ("" on an uncoloured page).
    QColor colorAt(int pos) const;
    QString styleNameAt(int pos) const;
    QColor paperColor() const;
    // Styles the whole text now (the engine otherwise styles only what is shown, and the
    // rest while idle).
    void styleAll();
    // True once every line has been styled.
    bool fullyStyled() const;
    int lineNumberMarginWidth() const;
    bool currentLineShown() const;
    // The font face the text is drawn in.
    QString drawnFamily() const;

signals:
    // After every change of the text (a keystroke, a drop, an edit made through these
    // members), once text() gives the new text.
    void changed();
    // A key arrived; a handler sets *consumed to keep it from the control.
    void keyDown(QKeyEvent *event, bool *consumed);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &globalPos);
    // Anything dropped on the text is handed to the program, never inserted by the control.
    void dropped(const QMimeData *data);
    // The changed flag was set or cleared (a save, a reload).
    void dataChangedChanged(bool changed);
    // The caret moved to another place (a key, a click, Find, a command); line and column
    // (in characters) are 0-based.
    void caretMoved(int line, int column);

private:
    // Conversions between character offsets and the engine's byte positions.
    int toBytePos(int charPos) const;
    int toCharPos(int bytePos) const;

    QPointer<PageEditorView> m_view;
    PageEditorAids *m_aids = nullptr;
    QFont m_font;
    int m_rightMargin = 1000000;
};
