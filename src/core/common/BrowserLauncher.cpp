/*
 * Finds the program the desktop uses for a page or a web address and starts it detached.
 * findBrowser and findUrlHandler both go through handlerFor, which asks xdg-mime for the default
 * desktop entry, locates and reads that entry, and turns its Exec line into a program with
 * arguments. The result is a Launch for start to run, so a lookup by itself runs nothing but the
 * query. A lookup that fails at some step gives nullopt, and so does one that ends at this very
 * program.
 */
#include "core/common/BrowserLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The general escapes of a desktop-entry string value.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and stays as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(++i);
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // Unknown escapes keep their backslash, because splitExec still needs pairs such as \" for
        // its own quoting rules.
        default: out += QLatin1Char('\\'); out += n; break;
        }
    }
    return out;
}

// Splits an Exec command line into words: blanks separate, double quotes group, and
// inside quotes a backslash escapes ", `, $ and itself. nullopt for an unclosed quote.
std::optional<QStringList> splitExec(const QString &exec)
{
    QStringList words;
    QString word;
    // Kept apart from word so that "" counts as an empty word: a "b c"d "" gives three words, a, b
    // cd and an empty one.
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\') && i + 1 < exec.size()
                && QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                word += exec.at(++i);
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words << word;
    return words;
}

// The [Desktop Entry] group's keys (unlocalised).
QHash<QString, QString> readDesktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    // Stays false until the group header is met, so keys of other groups, such as additional
    // actions with an Exec of their own, are skipped.
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        // Only the first = separates, so Exec=app --x=1 keeps --x=1 in its value. A line without =
        // or without a key name is dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first occurrence of a key wins. A localised key such as Name[de] is stored under
        // that full text and does not replace Name.
        if (!keys.contains(key))
            keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

} // namespace

// Builds the command as a word list, with the program first. Words are split before field codes
// are expanded, so a path with blanks stays one argument: view %f with /tmp/a b.html gives view
// and /tmp/a b.html. An Exec that is empty or has an unclosed quote gives an empty list. With
// fileIsUrl set, file already holds a URL, and %f and %u both pass it on unchanged.
QStringList DesktopBrowserLauncher::execArguments(const QString &exec, const QString &file, const QString &desktopFile,
                                                  const QString &name, const QString &icon, bool fileIsUrl)
{
    const QString asUrl = fileIsUrl ? file : QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    // The order matters: the general escapes belong to the file format and come off first, then
    // the quoting of the command line is read from what remains.
    const std::optional<QStringList> words = splitExec(unescapeValue(exec));
    if (!words || words->isEmpty())
        return {};
    QStringList out;
    bool fileGiven = false;
    for (qsizetype w = 0; w < words->size(); ++w) {
        const QString &word = words->at(w);
        // A field code standing alone may expand to nothing or to several words.
        if (word == QLatin1String("%f") || word == QLatin1String("%F")) {
            out << file;
            fileGiven = true;
            continue;
        }
        if (word == QLatin1String("%u") || word == QLatin1String("%U")) {
            out << asUrl;
            fileGiven = true;
            continue;
        }
        if (word == QLatin1String("%i")) {
            if (!icon.isEmpty())
                out << QStringLiteral("--icon") << icon;
            continue;
        }
        QString expanded;
        for (qsizetype i = 0; i < word.size(); ++i) {
            const QChar c = word.at(i);
            if (c != QLatin1Char('%') || i + 1 == word.size()) {
                expanded += c;
                continue;
            }
            const QChar code = word.at(++i);
            switch (code.unicode()) {
            case '%': expanded += QLatin1Char('%'); break;
            case 'f': case 'F': expanded += file; fileGiven = true; break;
            case 'u': case 'U': expanded += asUrl; fileGiven = true; break;
            case 'c': expanded += name; break;
            case 'k': expanded += desktopFile; break;
            default: break; // deprecated and unknown codes expand to nothing
            }
        }
        // Later words that expand to nothing are dropped, but an empty first word is kept so that
        // an argument does not move into the program's place.
        if (w == 0 || !expanded.isEmpty())
            out << expanded;
    }
    // An entry that names no field code still gets the file, as the last argument.
    if (!fileGiven)
        out << file;
    return out;
}

QString DesktopBrowserLauncher::desktopEntryPath(const QString &desktopId)
{
    // The id has to be a plain file name; an empty one is what a query without a default handler
    // leaves.
    if (desktopId.isEmpty() || desktopId.contains(QLatin1Char('/')) || desktopId.startsWith(QLatin1Char('.')))
        return {};
    QString found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (!found.isEmpty())
        return found;
    // An id "vendor-name.desktop" may stand for the file vendor/name.desktop.
    QString sub = desktopId;
    // Replacements add up from left to right: a-b-c.desktop is tried as a/b-c.desktop and then as
    // a/b/c.desktop. A leading dash is not replaced and ends the search.
    for (qsizetype at = sub.indexOf(QLatin1Char('-')); at > 0; at = sub.indexOf(QLatin1Char('-'), at + 1)) {
        sub[at] = QLatin1Char('/');
        found = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, sub);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString DesktopBrowserLauncher::mimeTypeOf(const QString &file)
{
    return QMimeDatabase().mimeTypeForFile(file).name();
}

std::optional<BrowserLauncher::Launch> DesktopBrowserLauncher::findBrowser(const QString &file)
{
    // Made absolute because the started program need not resolve a relative path as this one does.
    const QString absolute = QFileInfo(file).absoluteFilePath();
    std::optional<Launch> launch = handlerFor(mimeTypeOf(file), absolute);
    // This editor may itself be the desktop's program for HTML; it would open the copy as a page
    // (deleted under it moments later). The desktop's web browser shows it instead.
    if (launch && isThisProgram(launch->program))
        launch = handlerFor(QStringLiteral("x-scheme-handler/http"), absolute);
    // Checked again because the http handler can be this program too.
    if (launch && isThisProgram(launch->program))
        return std::nullopt;
    return launch;
}

bool DesktopBrowserLauncher::isThisProgram(const QString &program)
{
    // Canonical paths see through symbolic links. canonicalFilePath is empty for a missing file,
    // so without the isEmpty test two unresolved paths would count as equal.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return !self.isEmpty() && QFileInfo(program).canonicalFilePath() == self;
}

std::optional<BrowserLauncher::Launch> DesktopBrowserLauncher::findUrlHandler(const QUrl &url)
{
    if (url.isLocalFile())
        return findBrowser(url.toLocalFile());
    const QString scheme = url.scheme().toLower();
    // Other schemes are refused before the desktop is asked.
    if (!url.isValid() || !QStringList{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                       QStringLiteral("mailto")}.contains(scheme))
        return std::nullopt;
    std::optional<Launch> launch = handlerFor(QStringLiteral("x-scheme-handler/") + scheme,
                                              url.toString(QUrl::FullyEncoded), true);
    if (launch && isThisProgram(launch->program))
        return std::nullopt;
    return launch;
}

// Blocks the caller while xdg-mime runs, for up to ten seconds and one more after a kill.
std::optional<BrowserLauncher::Launch> DesktopBrowserLauncher::handlerFor(const QString &mimeType,
                                                                          const QString &absoluteFile, bool isUrl)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return std::nullopt;
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(10000)) {
        query.kill();
        // Gives the killed process time to end before query is destroyed.
        query.waitForFinished(1000);
        return std::nullopt;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return std::nullopt;
    // Only the first line of the output counts.
    const QString desktopId = QString::fromUtf8(query.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    const QString entry = desktopEntryPath(desktopId);
    if (entry.isEmpty())
        return std::nullopt;
    const QHash<QString, QString> keys = readDesktopEntry(entry);
    if (keys.value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    QStringList words = execArguments(keys.value(QStringLiteral("Exec")), absoluteFile, entry,
                                      keys.value(QStringLiteral("Name")), keys.value(QStringLiteral("Icon")), isUrl);
    if (words.isEmpty())
        return std::nullopt;
    QString program = words.takeFirst();
    // A bare program name is looked up in PATH; the result is empty when nothing is found.
    if (!QDir::isAbsolutePath(program))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return std::nullopt;
    // takeFirst has removed the program, so words holds just the arguments.
    return Launch{program, words};
}

bool DesktopBrowserLauncher::start(const Launch &launch)
{
    QProcess process;
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    // The started program reads end of file instead of sharing this program's standard input.
    process.setStandardInputFile(QProcess::nullDevice());
    // A detached process outlives the local QProcess. The result tells only whether it started,
    // not how it ended.
    return process.startDetached();
}
