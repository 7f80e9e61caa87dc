#pragma once

#include <QByteArray>
#include <QString>

// Whole-file helpers for tests that check bytes on disk.

// The file's bytes, or "<unreadable>" when it cannot be read.
QByteArray readFileBytes(const QString &path);
// Replaces the file's contents; false when that failed.
bool writeFileBytes(const QString &path, const QByteArray &bytes);
