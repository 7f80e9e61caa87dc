#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The texts of the help window: the introduction, one topic per button of the
// strip and one per item of the Features menu.
namespace HelpTopics {

struct Feature
{
    QString objectName;   // mnuFeat...
    QString caption;      // the menu item
    QString heading;
    QStringList paragraphs;
};

QString introHeading();
QString introBody();

// Heading shown for every button topic.
QString buttonHeading();
// The title line of button index (0 to 16).
QString buttonTitle(int index);
// Title line, a blank line, then the paragraphs.
QString buttonText(int index);

QList<Feature> features();

// Paragraphs indented by three blanks, separated by blank lines.
QString paragraphsText(const QStringList &paragraphs);

} // namespace HelpTopics
