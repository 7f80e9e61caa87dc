#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Reading and writing page files byte-exactly.
//
// A file that is valid UTF-8 is read as UTF-8 (a byte-order mark is remembered);
// any other file as Windows-1252 in which the five bytes that code page leaves
// unassigned map one-to-one, so every byte 0-255 survives. Inside the program a
// line break is one "\n"; the file's own break is remembered and written back.
// Opening a file and saving it unchanged gives the same bytes.

enum class TextEncoding { Utf8, Windows1252 };
enum class LineBreak { CrLf, Lf, Cr };

struct DocumentFormat
{
    TextEncoding encoding = TextEncoding::Utf8;
    bool bom = false;
    // The break written after each line: the file's first one, CR LF when it had none.
    LineBreak lineBreak = LineBreak::CrLf;
    // Whether a text that does not end with a line break gets one when written.
    // True for new pages; for a file read from disk, whether its text ended with one
    // (an empty file did not), so an unchanged save never adds bytes.
    bool finalBreak = true;
    // A file whose lines end in different breaks keeps them all as long as its text is
    // unchanged: one letter per break ('c' CR LF, 'n' LF, 'r' CR) and the hash of the text read.
    QByteArray mixedBreaks;
    size_t mixedTextHash = 0;

    bool operator==(const DocumentFormat &) const = default;
};

// What a file on disk was when a page last read or wrote it; another program's save
// changes at least one of these.
struct FileIdentity
{
    bool exists = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity &) const = default;
};

namespace DocumentFile {

// The text is handed around as UTF-8 bytes with "\n" breaks, the form the editor engine
// keeps, so a large page never needs a UTF-16 copy on its way in or out.

// Decodes file bytes into text (UTF-8, "\n" line breaks) and reports the format found.
QByteArray decodeUtf8(QByteArray bytes, DocumentFormat *format);
QString decode(const QByteArray &bytes, DocumentFormat *format);
// UTF-8 text as a QString, a leading U+FEFF kept.
QString textOf(const QByteArray &utf8Text);

// What to do with a character the file's encoding (Windows-1252) cannot store.
enum class Unencodable {
    Utf8,                // the whole file is written as UTF-8 instead
    CharacterReferences, // the character is written as "&#x1F600;" (for HTML pages)
};

// Whether text can be written in format's encoding as it stands.
bool fitsEncoding(const QByteArray &utf8Text, const DocumentFormat &format);

// Whether a character Windows-1252 cannot store stands inside a script, a style sheet or a
// comment of an HTML page, where a character reference would be read as its own letters.
bool unencodableInRawText(const QByteArray &utf8Text);

// Encodes text (UTF-8, "\n" line breaks; a CR LF or a lone CR in it is one break too) in
// the given format. A character Windows-1252 cannot store is handled as unencodable says;
// *written, when given, tells the format actually written.
QByteArray encodeUtf8(const QByteArray &utf8Text, const DocumentFormat &format, DocumentFormat *written = nullptr,
                      Unencodable unencodable = Unencodable::Utf8);
QByteArray encode(const QString &text, const DocumentFormat &format, DocumentFormat *written = nullptr);

// After an edit that changed lines only in place (no line break added, removed or moved),
// a file whose lines end in different breaks keeps each line's own break for utf8Text.
void keepLineBreaks(DocumentFormat *format, const QByteArray &utf8Text);

// Reads the whole file. On failure returns false and sets *error.
bool readUtf8(const QString &path, QByteArray *utf8Text, DocumentFormat *format, QString *error = nullptr);
bool read(const QString &path, QString *text, DocumentFormat *format, QString *error = nullptr);

// How reading a file in pieces ended.
enum class PieceRead {
    Done,      // every piece handed on, *format set
    ReadWhole, // not UTF-8, or its lines end in different breaks: read it with readUtf8
               // instead (take has had part of it)
    Failed,    // *error set
};

// Reads path as readUtf8 does, handing the text to take in pieces of about pieceSize bytes
// as they are read (each ends on a whole character), so a large page is never held whole
// beside what take makes of it.
PieceRead readUtf8Pieces(const QString &path, const std::function<void(QByteArrayView)> &take,
                         DocumentFormat *format, QString *error = nullptr, qsizetype pieceSize = 16 * 1024 * 1024);

// Writes bytes to path atomically: a temporary file in the target's folder is renamed
// over the target only when complete, so a failed save leaves the old file as it was.
// A symbolic link is followed and stays a link; the target keeps its permissions. Where a
// rename would change what the file is (it has other hard links, another owner, a group
// the new file cannot take) or the folder takes no new file, the file is written in place
// and synced, keeping owner, group, mode and links. A target we may not write, and
// anything but a regular file, is not written.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The identity of the file path names (links followed); exists is false when there is none.
FileIdentity identityOf(const QString &path);

// Whether a page of this name is HTML, where a character the file's encoding lacks is
// written as a character reference.
bool isHtmlName(const QString &path);

// Whether two paths name one file: symbolic links followed, "." and ".." and doubled
// slashes resolved (a path that does not exist is compared cleaned).
bool sameFile(const QString &a, const QString &b);

// The file the bytes of path really go to: symbolic links followed.
QString resolveTarget(const QString &path);

// Removes (on) or restores (off) the write permission of a file; reports nothing.
void setFileReadOnly(const QString &path, bool on);

} // namespace DocumentFile
