#pragma once

#include <QByteArray>
#include <QImage>
#include <initializer_list>

// Picture files made by the tests: real encoder output, and small edits of it that
// real files show (an Exif block first, a long comment, fill bytes, a cut file).

QByteArray bytes(std::initializer_list<int> values);
QByteArray le16(int v);
QByteArray be16(int v);
// A complete GIF whose logical screen is width x height, with one 1x1 frame.
QByteArray gif(int width, int height);
QByteArray encoded(const QImage &image, const char *format, bool progressive = false);
QImage picture(int width, int height);
QByteArray jpeg(int width, int height, bool progressive = false);
QByteArray segment(int marker, const QByteArray &payload);
// Inserts a segment right after the start-of-image marker.
QByteArray withSegmentFirst(const QByteArray &jpegBytes, int marker, const QByteArray &payload);
// Drops the JFIF segment the encoder writes first.
QByteArray withoutApp0(const QByteArray &jpegBytes);
qsizetype markerAt(const QByteArray &b, int marker);
// A camera-style JPEG: Exif block with a small thumbnail first, no JFIF identifier.
QByteArray exifJpeg(int width, int height);
// Writes content to name inside the test's private folder and returns the path.
QString writeFixture(const QString &name, const QByteArray &content);
