#pragma once

#include <QString>
#include <QtGlobal>

// Reads a picture file's kind and its width and height in pixels from its header.
// Every read of type, Height or Width opens the file, reads and closes it again;
// reads never go past the end of the file (missing bytes count as zero).
class ImageInfo
{
public:
    enum TypeCode : qint32 {
        NotDetermined = 0,
        Bitmap = 1,
        Gif = 2,
        Jpeg = 3,
        Png = 4,
        Unknown = -1,
    };

    QString fileName() const { return m_filename; }
    // Stores the path and forgets the type found for the previous one.
    void setFileName(const QString &path);

    // Examines the file afresh, stores the result and returns it. A file that cannot be
    // read is Unknown.
    qint32 type();
    void setType(qint32 code) { m_type = code; }

    // Sizes by the type stored by the last type read; 0 when that is NotDetermined or
    // Unknown, or when the size cannot be found in the file (a JPEG without a frame header,
    // a PNG without its header chunk, or one whose width or height is over 2^31-1, which
    // its format forbids). A Bitmap gives 0: bitmaps are refused anyway.
    quint32 height() const;
    quint32 width() const;

private:
    struct Size
    {
        quint32 width = 0;
        quint32 height = 0;
    };
    Size readSize() const;

    QString m_filename;
    qint32 m_type = NotDetermined;
};
