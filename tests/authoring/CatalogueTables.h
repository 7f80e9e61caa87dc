#pragma once

#include "core/authoring/TagCatalogue.h"

#include <QMetaType>

Q_DECLARE_METATYPE(TagCatalogue::TagList)

// Rows with columns list (TagList), index (int), caption (QString), pieces (QString).
void addTagEntryRows();
// Compares the single Tags entries with their expected texts.
void checkSingleEntries();
// Rows with columns index (int), pieces (QString).
void addScriptSkeletonRows();
// Rows with columns index (int), kind (QString), lines (QStringList of pieces).
void addDropMenuRows();
