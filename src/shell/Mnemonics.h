#pragma once

#include <QChar>
#include <QHash>
#include <QString>

class QMenu;
class QMenuBar;
class QWidget;

// Access keys for menus, marked with '&' in front of a letter the caption already has, so
// the caption reads as before. Within one menu no two items share a key; an item's
// preferred letter (by objectName) wins when it is free, the others take the first free
// letter of a word, then any free letter. Items whose owner set a marker keep it.
namespace Mnemonics {

using Preferred = QHash<QString, QChar>;

// The caption as shown: the marker gone, "&&" read as "&".
QString visibleText(const QString &raw);
// The access key of a marked caption, or a null QChar.
QChar keyOf(const QString &raw);

void assign(QMenu &menu, const Preferred &preferred);
void assign(QMenuBar &bar, const Preferred &preferred);
// Assigns now to the bar and every menu under root, and again whenever a menu under root
// opens (recent files, sites, templates and the tag menus change their items).
void keepAssigned(QWidget &root, QMenuBar &bar, const Preferred &preferred);

} // namespace Mnemonics
