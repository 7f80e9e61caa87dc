#pragma once

// Private to the page editor, like PageEditorView.h.
#include "core/authoring/PageLexer.h"

#include <Qsci/qscilexercustom.h>

// The engine's side of PageLexer: styles what the engine asks for, a line at a time from
// the state the line before ended in, and gives each line its fold level.
class PageStyler : public QsciLexerCustom
{
    Q_OBJECT

public:
    PageStyler(PageLexer::Kind kind, QObject *parent);

    const char *language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    void styleText(int start, int end) override;

private:
    // Styles whole lines [from, to), firstLine the first of them, from state (the state the
    // line before ended in); answers the state the last of them ends in.
    int stylePiece(long firstLine, long from, long to, int state);

    // The lines whose number is one less than a multiple of this keep their end state.
    static constexpr long kStateEvery = 64;

    PageLexer::Kind m_kind;
    QByteArray m_styles;
};
