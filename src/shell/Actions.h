#pragma once

#include <QIcon>
#include <QKeySequence>
#include <QString>

class QAction;
class QMenu;
class QObject;
class QWidget;

// Small builders for the commands' actions and menus: every one carries its objectName,
// which is how tests and accessibility clients find it.
namespace Actions {

QAction *create(QObject *owner, const QString &objectName, const QString &caption,
                const QKeySequence &key = {}, const QIcon &icon = {});
// A hidden action without a caption, filled later (recent files, sites, templates).
QAction *slot(QObject *owner, const QString &objectName);
QAction *separator(QObject *owner, const QString &objectName);
QMenu *menu(QWidget *parent, const QString &objectName, const QString &caption);
// The desktop theme's picture where it has one, else our own.
QIcon themeIcon(const char *name);
// Every named item under root gets its caption as accessible name.
void nameForAccessibility(QObject *root);

} // namespace Actions
