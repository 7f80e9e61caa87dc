#pragma once

#include <QList>
#include <functional>
#include <QRegularExpression>
#include <QStringList>

// The names a site's folder transfers skip. A pattern is a wildcard ("*", "?") matched
// against each name; one that ends with "/" names folders only; one with a "/" inside is
// matched against the path from the transferred folder down ("img/raw/").
class ExclusionList
{
public:
    ExclusionList() = default;
    explicit ExclusionList(const QStringList &patterns);

    // ".git/", "node_modules/", "*~", ".DS_Store".
    static QStringList defaults();

    // relativePath is "/"-separated, from the transferred folder down, without a leading "/".
    bool excludes(const QString &relativePath, bool isFolder) const;
    // The entries of paths ("/"-separated, absolute) that the list does not name, each judged
    // by its path from root down, or by its name alone when it lies outside root; folder says
    // which are folders. skipped (if given) gets the others.
    QStringList kept(const QStringList &paths, const QString &root, const std::function<bool(const QString &)> &folder,
                     QStringList *skipped = nullptr) const;
    QStringList patterns() const { return m_patterns; }

private:
    struct Rule
    {
        QRegularExpression re;
        bool foldersOnly = false;
        bool wholePath = false;
    };
    QStringList m_patterns;
    QList<Rule> m_rules;
};
