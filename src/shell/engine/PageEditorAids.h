#pragma once

// Private to the page editor, like everything in this folder.
#include "core/authoring/PageLanguage.h"
#include "core/files/DisplayOptions.h"

#include <QFont>
#include <QList>
#include <QObject>

class PageEditorView;
class QsciLexer;

// What the page editor shows and offers beyond the text: colouring by the page's language,
// line numbers, the current line, bracket and tag-pair matching, folding, and the typing
// help (auto-indent, "</" closing, completion lists). Colouring is the page styler (HTML with
// its style sheets and scripts), styled lazily so a large page shows at once.
class PageEditorAids : public QObject
{
    Q_OBJECT

public:
    explicit PageEditorAids(PageEditorView &view);
    ~PageEditorAids() override;

    PageLanguage language() const { return m_language; }
    void setLanguage(PageLanguage language);
    DisplayOptions options() const { return m_options; }
    void setOptions(const DisplayOptions &options);
    // The page's font for every style; a face that is not installed gives a fixed-width one.
    void setFont(const QFont &font);
    QFont font() const { return m_font; }

    // After the whole text was replaced without the engine's notifications.
    void textReplaced() { updateLineNumberWidth(); }

    // Marks lines (0-based) in the symbol margin; an empty list clears it.
    void setMarkedLines(const QList<int> &lines);

    // The tag pair highlighted now (byte ranges), or openEnd == 0 for none.
    qsizetype tagPairOpenStart() const { return m_pair[0]; }
    qsizetype tagPairCloseStart() const { return m_pair[2]; }

    // The indicator that marks the tag pair.
    static constexpr int tagIndicator = 20;
    static constexpr int problemMarker = 1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLook();
    void applyColors();
    void updateLineNumberWidth();
    void onUpdateUi(int updated);
    void onCharAdded(int ch);
    void highlightTagPair();
    void clearTagPair();
    void indentNewLine();
    void closeElement();
    void offerCompletion();
    QByteArray bytesBefore(long pos, long maxLength) const;

    PageEditorView &m_view;
    QsciLexer *m_lexer = nullptr;
    PageLanguage m_language = PageLanguage::Plain;
    // The language the attached lexer colours (Plain: none).
    PageLanguage m_shown = PageLanguage::Plain;
    DisplayOptions m_options;
    QFont m_font;
    int m_digits = 0;
    qsizetype m_pair[4] = {0, 0, 0, 0};
    bool m_applying = false;
};
