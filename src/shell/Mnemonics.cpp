#include "shell/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

// The caption this code marked, to tell it from a caption its owner set since.
const char kMarked[] = "pelmoraMnemonicMarked";
const char kPlain[] = "pelmoraMnemonicPlain";
const char kWatched[] = "pelmoraMnemonicWatched";

// Index in raw of the marker, or -1; "&&" is a visible '&'.
qsizetype markerAt(const QString &raw)
{
    for (qsizetype i = 0; i + 1 < raw.size(); ++i) {
        if (raw.at(i) != QLatin1Char('&'))
            continue;
        if (raw.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return i;
    }
    return -1;
}

// The part of a caption that names the command; the Edit captions carry their key
// names after a run of blanks, and those letters are not offered.
qsizetype commandLength(const QString &raw)
{
    const qsizetype gap = raw.indexOf(QStringLiteral("  "));
    return gap > 0 && raw.left(gap).trimmed().size() == gap ? gap : raw.size();
}

// Raw positions of candidate letters, best first: preferred, word starts, the rest.
QList<qsizetype> candidates(const QString &raw, QChar preferred)
{
    QList<qsizetype> firstOfWord, rest, pref;
    const qsizetype end = commandLength(raw);
    bool wordStart = true, prefAtWordStart = false;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = raw.at(i);
        if (c == QLatin1Char('&') && i + 1 < raw.size() && raw.at(i + 1) == QLatin1Char('&')) {
            ++i;
            wordStart = false;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            wordStart = true;
            continue;
        }
        // The preferred letter where it starts a word ("Save &As"), else where it first shows.
        if (!preferred.isNull() && c.toLower() == preferred.toLower()
            && (pref.isEmpty() || (wordStart && !prefAtWordStart))) {
            pref = {i};
            prefAtWordStart = wordStart;
        }
        (wordStart ? firstOfWord : rest) << i;
        wordStart = false;
    }
    return pref + firstOfWord + rest;
}

QString plainOf(QAction *a)
{
    // Our own marker is taken off again; an owner's new caption is taken as it is.
    const QString raw = a->text();
    if (a->property(kMarked).toString() == raw && !raw.isEmpty())
        return a->property(kPlain).toString();
    return raw;
}

void assignActions(const QList<QAction *> &actions, const Mnemonics::Preferred &preferred)
{
    QSet<QChar> used;
    QList<std::pair<QAction *, QString>> open;
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        const QString plain = plainOf(a);
        const qsizetype owner = markerAt(plain);
        if (owner >= 0) {
            // The owner chose one; it stands, and nobody else takes it.
            used.insert(plain.at(owner + 1).toLower());
            if (a->text() != plain)
                a->setText(plain);
            continue;
        }
        open.append({a, plain});
    }
    // Visible items first, so hidden slots never take a letter a shown item wanted.
    std::stable_partition(open.begin(), open.end(), [](const auto &p) { return p.first->isVisible(); });
    // The preferred letters are claimed before anyone picks freely.
    QList<qsizetype> chosen(open.size(), -1);
    for (qsizetype n = 0; n < open.size(); ++n) {
        const QChar want = preferred.value(open.at(n).first->objectName());
        if (want.isNull() || used.contains(want.toLower()))
            continue;
        const QList<qsizetype> c = candidates(open.at(n).second, want);
        if (!c.isEmpty() && open.at(n).second.at(c.first()).toLower() == want.toLower()) {
            chosen[n] = c.first();
            used.insert(want.toLower());
        }
    }
    // The others in order, each its best free letter; where none is free, an earlier item
    // moves to another of its letters so that as many items as possible get one.
    QHash<QChar, qsizetype> holder;
    const std::function<bool(qsizetype, QSet<QChar> &)> take = [&](qsizetype n, QSet<QChar> &tried) {
        const QString &plain = open.at(n).second;
        const QList<qsizetype> letters = candidates(plain, QChar());
        // A free letter first; only without one does anybody move.
        for (qsizetype at : letters) {
            const QChar c = plain.at(at).toLower();
            if (!used.contains(c) && !holder.contains(c)) {
                holder.insert(c, n);
                chosen[n] = at;
                return true;
            }
        }
        for (qsizetype at : letters) {
            const QChar c = plain.at(at).toLower();
            if (used.contains(c) || tried.contains(c))
                continue;
            tried.insert(c);
            if (!holder.contains(c) || take(holder.value(c), tried)) {
                holder.insert(c, n);
                chosen[n] = at;
                return true;
            }
        }
        return false;
    };
    for (qsizetype n = 0; n < open.size(); ++n) {
        if (chosen.at(n) >= 0)
            continue;
        QSet<QChar> tried;
        take(n, tried);
    }
    for (qsizetype n = 0; n < open.size(); ++n) {
        const auto &[a, plain] = open.at(n);
        QString marked = plain;
        if (chosen.at(n) >= 0)
            marked.insert(chosen.at(n), QLatin1Char('&'));
        a->setProperty(kPlain, plain);
        a->setProperty(kMarked, marked);
        if (a->text() != marked)
            a->setText(marked);
    }
}

// The window a menu belongs to: the one its menu bar or parent widget is in.
const QWidget *ownerWindow(const QMenu &menu)
{
    const QWidget *p = menu.parentWidget();
    while (p && qobject_cast<const QMenu *>(p))
        p = p->parentWidget();
    return p ? p->window() : nullptr;
}

} // namespace

QString Mnemonics::visibleText(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) == QLatin1Char('&') && i + 1 < raw.size()) {
            ++i;
            out += raw.at(i);
            continue;
        }
        out += raw.at(i);
    }
    return out;
}

QChar Mnemonics::keyOf(const QString &raw)
{
    const qsizetype at = markerAt(raw);
    return at < 0 ? QChar() : raw.at(at + 1);
}

void Mnemonics::assign(QMenu &menu, const Preferred &preferred)
{
    assignActions(menu.actions(), preferred);
}

void Mnemonics::assign(QMenuBar &bar, const Preferred &preferred)
{
    assignActions(bar.actions(), preferred);
}

void Mnemonics::keepAssigned(QWidget &root, QMenuBar &bar, const Preferred &preferred)
{
    assign(bar, preferred);
    for (QMenu *menu : root.findChildren<QMenu *>()) {
        // Windows inside root (help, the remote browser) keep keys of their own.
        if (ownerWindow(*menu) != root.window())
            continue;
        assign(*menu, preferred);
        if (menu->property(kWatched).toBool())
            continue;
        menu->setProperty(kWatched, true);
        // Other handlers of aboutToShow may fill the menu first; the keys follow them.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, preferred, &root, &bar] {
            assign(*menu, preferred);
            // Submenus made while filling get their keys and their watch as well.
            keepAssigned(root, bar, preferred);
        });
    }
}
