#include "shell/ModifiedMark.h"

#include "shell/PageWindow.h"

#include <QApplication>
#include <QStyleOptionTitleBar>
#include <QPointer>
#include <QWidget>

ModifiedMarkStyle *ModifiedMarkStyle::shared()
{
    static QPointer<ModifiedMarkStyle> style;
    if (!style) {
        style = new ModifiedMarkStyle();
        // Lives as long as the program: the windows drawn with it only keep a guarded pointer.
        style->setParent(qApp);
    }
    return style;
}

void ModifiedMarkStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                           QPainter *painter, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionTitleBar *>(option);
    const auto *page = qobject_cast<const PageWindow *>(widget);
    if (control != CC_TitleBar || !bar || !page || !page->modified()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QStyleOptionTitleBar marked(*bar);
    const int width = subControlRect(CC_TitleBar, bar, SC_TitleBarLabel, widget).width();
    // The caption is elided at its end; the mark in front stays visible.
    marked.text = bar->fontMetrics.elidedText(ModifiedMark::shown(widget->windowTitle(), true), Qt::ElideRight, width);
    QProxyStyle::drawComplexControl(control, &marked, painter, widget);
}
