#pragma once

#include <QString>

// How a page's text is coloured and helped while typing, by its file's type.
enum class PageLanguage {
    Plain,      // .txt and every type the editor does not know
    Html,       // with its embedded scripts, style sheets and server blocks
    Css,
    JavaScript,
};

// By the file name's suffix, letter case ignored.
PageLanguage languageForPath(const QString &path);
