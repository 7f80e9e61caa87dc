#pragma once

#include <QStringList>
#include <QStringView>

// The names the completion lists offer: HTML's elements and attributes (the living
// standard's, current ones only) and CSS's properties. All in lower case, sorted.
namespace HtmlVocabulary {

const QStringList &elements();
const QStringList &attributes();
const QStringList &cssProperties();
// Elements that never have a closing tag (br, img, meta, ...).
bool isVoidElement(QStringView name);
const QStringList &voidElements();

} // namespace HtmlVocabulary
