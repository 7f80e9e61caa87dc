#pragma once

#include <QProxyStyle>
#include <QString>

// The mark a changed page shows before its caption, in its title bar and its tab; never
// part of the caption itself (windowTitle() stays what the commands set).
namespace ModifiedMark {

inline const QString &mark()
{
    static const QString m = QStringLiteral("*");
    return m;
}

// caption with the mark when modified.
inline QString shown(const QString &caption, bool modified)
{
    return modified ? mark() + caption : caption;
}

} // namespace ModifiedMark

// Draws a page's title with the mark while the page is modified. Qt's own mark needs a
// placeholder in the caption, which the caption must never hold.
class ModifiedMarkStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;
    // One for the program, on the application's own style.
    static ModifiedMarkStyle *shared();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};
