/*
 * Compiles wildcard patterns into rules once, at construction, and tests paths against them; a
 * single matching rule excludes. excludes() judges the given path alone, not its parent folders,
 * so a caller that walks a tree has to stop at an excluded folder or test each parent too. kept()
 * shortens absolute paths to relative ones and puts them through the same test.
 */
#include "core/transfer/ExclusionList.h"

ExclusionList::ExclusionList(const QStringList &patterns)
{
    for (QString p : patterns) {
        p = p.trimmed();
        if (p.isEmpty())
            continue;
        m_patterns << p;
        Rule rule;
        rule.foldersOnly = p.endsWith(QLatin1Char('/'));
        // The end slash goes before the test for an inner one: "node_modules/" stays a rule on
        // names, "img/raw/" becomes a rule on the path.
        if (rule.foldersOnly)
            p.chop(1);
        if (p.startsWith(QLatin1Char('/')))
            p.remove(0, 1);
        rule.wholePath = p.contains(QLatin1Char('/'));
        // The names are matched exactly as written: a server's names are case-sensitive.
        rule.re = QRegularExpression(QRegularExpression::wildcardToRegularExpression(p));
        m_rules << rule;
    }
}

QStringList ExclusionList::defaults()
{
    return {QStringLiteral(".git/"), QStringLiteral("node_modules/"), QStringLiteral("*~"), QStringLiteral(".DS_Store")};
}

bool ExclusionList::excludes(const QString &relativePath, bool isFolder) const
{
    const QString name = relativePath.mid(relativePath.lastIndexOf(QLatin1Char('/')) + 1);
    for (const Rule &rule : m_rules) {
        if (rule.foldersOnly && !isFolder)
            continue;
        if (rule.re.match(rule.wholePath ? relativePath : name).hasMatch())
            return true;
    }
    return false;
}

QStringList ExclusionList::kept(const QStringList &paths, const QString &root,
                                const std::function<bool(const QString &)> &folder, QStringList *skipped) const
{
    // The added slash keeps a neighbour out: with root "/site", "/site/img/a.png" is judged as
    // "img/a.png", but "/site2/a.png" as "a.png".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    QStringList out;
    for (const QString &path : paths) {
        const QString relative = !root.isEmpty() && path.startsWith(prefix) && path.size() > prefix.size()
                                     ? path.mid(prefix.size())
                                     : path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (excludes(relative, folder(path))) {
            if (skipped)
                skipped->append(path);
            continue;
        }
        out.append(path);
    }
    return out;
}
