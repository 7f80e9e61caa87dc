/*
 * Replaces the matches in one file on disk, with the whole text held in memory. The file's
 * identity is checked, its text read and replaced, and line breaks and encoding settled on the
 * UTF-8 result. The write comes last, so a failure before it leaves the file untouched, with a
 * reason set.
 */
#include "core/authoring/FolderReplace.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FolderReplace", text);
}

// Whether every match stays within its line, so each line keeps its own break.
bool matchesStayInLines(const QString &text, const FindEngine::Search &search)
{
    for (FindEngine::Match m = search.next(text, 0); m.found(); m = search.next(text, m.pos + m.length))
        if (QStringView(text).sliced(m.pos, m.length).contains(QLatin1Char('\n')))
            return false;
    return true;
}

} // namespace

FolderReplace::Outcome FolderReplace::replaceInFile(const QString &path, const FileIdentity &identity,
                                                    const FindEngine::Search &search, const QString &with)
{
    Outcome out;
    if (DocumentFile::identityOf(path) != identity) {
        out.reason = tr("The file has changed since it was searched.");
        return out;
    }
    QString text;
    DocumentFormat format;
    if (!DocumentFile::read(path, &text, &format, &out.reason))
        return out;
    FindEngine::ReplaceResult r = search.replaceAll(text, with);
    if (r.status != FindEngine::ReplaceResult::Done) {
        out.reason = tr("The new text could not be made (not enough memory).");
        return out;
    }
    // No match counts as success with a count of 0, and the file is not rewritten.
    if (r.count == 0) {
        out.ok = true;
        return out;
    }
    const QByteArray utf8 = r.text.toUtf8();
    // Breaks can be carried over line by line only while the lines still correspond: a line feed
    // in the replacement, or a match that spans one, would pair later lines with the wrong break.
    if (!format.mixedBreaks.isEmpty() && !with.contains(QLatin1Char('\n')) && matchesStayInLines(text, search))
        DocumentFile::keepLineBreaks(&format, utf8);
    DocumentFile::Unencodable unencodable = DocumentFile::Unencodable::Utf8;
    if (!DocumentFile::fitsEncoding(utf8, format)) {
        // Written as UTF-8, every other non-ASCII byte of the file would change its meaning.
        if (!DocumentFile::isHtmlName(path) || DocumentFile::unencodableInRawText(utf8)) {
            out.reason = tr("The new text holds characters that Windows-1252 cannot store.");
            return out;
        }
        unencodable = DocumentFile::Unencodable::CharacterReferences;
    }
    if (!DocumentFile::write(path, DocumentFile::encodeUtf8(utf8, format, nullptr, unencodable), &out.reason))
        return out;
    out.ok = true;
    out.count = r.count;
    return out;
}
