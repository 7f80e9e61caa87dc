/*
 * Builds actions and menus that have their objectName from the start. slot() and separator() reuse
 * create() with an empty caption and then set one property. The owner or parent passed in deletes
 * the result.
 */
#include "shell/Actions.h"

#include "shell/Mnemonics.h"

#include <QAction>
#include <QMenu>

QAction *Actions::create(QObject *owner, const QString &objectName, const QString &caption,
                         const QKeySequence &key, const QIcon &icon)
{
    auto *a = new QAction(caption, owner);
    a->setObjectName(objectName);
    if (!key.isEmpty())
        a->setShortcut(key);
    if (!icon.isNull())
        a->setIcon(icon);
    return a;
}

QAction *Actions::slot(QObject *owner, const QString &objectName)
{
    QAction *a = create(owner, objectName, QString());
    a->setVisible(false);
    return a;
}

QAction *Actions::separator(QObject *owner, const QString &objectName)
{
    QAction *a = create(owner, objectName, QString());
    a->setSeparator(true);
    return a;
}

QMenu *Actions::menu(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *m = new QMenu(caption, parent);
    m->setObjectName(objectName);
    // A menu sits in its bar as an action, and the preferred access keys are looked up by that
    // action's name.
    m->menuAction()->setObjectName(objectName);
    return m;
}

QIcon Actions::themeIcon(const char *name)
{
    return QIcon::fromTheme(QString::fromLatin1(name), QIcon(QStringLiteral(":/icons/%1.png").arg(QString::fromLatin1(name))));
}

void Actions::nameForAccessibility(QObject *root)
{
    // A name already present is kept, so calling this again does not follow a changed caption.
    for (QAction *a : root->findChildren<QAction *>())
        if (!a->text().isEmpty() && a->property("accessibleName").isNull())
            a->setProperty("accessibleName", Mnemonics::visibleText(a->text()));
}
