/*
 * Turns a path into a page language by its last suffix, lowered before the comparisons;
 * "a.old.HTML" gives Html, a name without a suffix Plain.
 */
#include "core/authoring/PageLanguage.h"

#include <QFileInfo>

PageLanguage languageForPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char *html : {"htm", "html", "shtml", "asp", "php"})
        if (suffix == QLatin1String(html))
            return PageLanguage::Html;
    if (suffix == QLatin1String("css"))
        return PageLanguage::Css;
    if (suffix == QLatin1String("js"))
        return PageLanguage::JavaScript;
    return PageLanguage::Plain;
}
