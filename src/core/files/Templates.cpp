/*
 * Keeps a fixed number of template slots, each a file name and an id, in two settings sections
 * keyed by slot number, and finds the files in one folder. File names are turned into paths by
 * filePath(), which gives "" for a name that is not plain. compact() and pushFront() both read the
 * slots, build a new set in memory and leave writing the differences to storeSlots().
 */
#include "core/files/Templates.h"

#include "core/files/EditorSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kNames = QStringLiteral("templateNames");
const QString kIds = QStringLiteral("templateIDs");

bool isTemplateFile(const QString &fileName)
{
    const QString path = Templates::filePath(fileName);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Writes only the values that differ: the store opens its file for every call, and a
// rebuild at each start-up should not rewrite eighteen unchanged values.
void storeSlots(const EditorSettings &reg, const TemplateSlots &wanted)
{
    // An empty slot in wanted overwrites a stored one with empty values, which is how dropped
    // entries are cleared.
    const TemplateSlots now = Templates::readSlots(reg);
    for (int i = 0; i < TEMPLATE_SLOTS; ++i) {
        const QString key = QString::number(i);
        if (now[i].fileName != wanted[i].fileName)
            reg.setValue(kNames, key, wanted[i].fileName);
        if (now[i].id != wanted[i].id)
            reg.setValue(kIds, key, wanted[i].id);
    }
}

} // namespace

namespace Templates {

QString folder()
{
    // No data folder (no home): no template folder either, rather than one at the root.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/pelmora/Templates");
}

bool ensureFolder()
{
    const QString dir = folder();
    return !dir.isEmpty() && (QFileInfo(dir).isDir() || QDir().mkpath(dir));
}

bool isPlainFileName(const QString &fileName)
{
    // Keeps a name from leading out of the template folder. A zero character would end the path
    // early in system calls.
    return !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..")
        && !fileName.contains(QLatin1Char('/')) && !fileName.contains(QChar(0));
}

QString filePath(const QString &fileName)
{
    const QString dir = folder();
    if (dir.isEmpty() || !isPlainFileName(fileName))
        return QString();
    return dir + QLatin1Char('/') + fileName;
}

TemplateSlot readSlot(const EditorSettings &reg, int slot)
{
    const QString key = QString::number(slot);
    return {reg.value(kNames, key, QString()), reg.value(kIds, key, QString())};
}

void writeSlot(const EditorSettings &reg, int slot, const TemplateSlot &t)
{
    const QString key = QString::number(slot);
    reg.setValue(kNames, key, t.fileName);
    reg.setValue(kIds, key, t.id);
}

TemplateSlots readSlots(const EditorSettings &settings)
{
    TemplateSlots out;
    for (int i = 0; i < TEMPLATE_SLOTS; ++i)
        out[i] = readSlot(settings, i);
    return out;
}

TemplateSlots compact(const EditorSettings &settings)
{
    TemplateSlots kept;
    // n moves on only when a slot is kept, which closes the gaps: with the files present, A,
    // empty, B, B, C becomes A, B, C and then empty slots. A repeat is dropped only when the last
    // kept slot has the same file name, so A, B, A stays as it is.
    int n = 0;
    QString lastName;
    for (const TemplateSlot &t : readSlots(settings)) {
        if (!t.inUse() || !isTemplateFile(t.fileName) || t.fileName == lastName)
            continue;
        kept[n++] = t;
        lastName = t.fileName;
    }
    storeSlots(settings, kept);
    return kept;
}

AddProblem checkNew(const EditorSettings &settings, const TemplateSlot &t)
{
    // The tests for empty values come first because isPlainFileName() refuses "" as well and would
    // have it reported as a bad name.
    if (t.fileName.isEmpty())
        return AddProblem::EmptyFileName;
    if (t.id.isEmpty())
        return AddProblem::EmptyId;
    if (!isPlainFileName(t.fileName))
        return AddProblem::BadFileName;
    const TemplateSlots stored = readSlots(settings);
    // A file left in the folder by a template that fell off the list is never overwritten.
    if (QFileInfo::exists(filePath(t.fileName)))
        return AddProblem::FileNameInUse;
    // A slot can name a file that is gone from the folder, so the stored names are searched too.
    for (const TemplateSlot &s : stored)
        if (s.fileName == t.fileName)
            return AddProblem::FileNameInUse;
    for (const TemplateSlot &s : stored)
        if (s.id == t.id)
            return AddProblem::IdInUse;
    return AddProblem::None;
}

QString problemText(AddProblem problem)
{
    const QString rest = QStringLiteral("\nPlease go back and enter a new name,\n"
                                        "or delete the template with that name\n"
                                        "under the ORGANIZE TEMPLATES menu.");
    switch (problem) {
    case AddProblem::None: return QString();
    case AddProblem::EmptyFileName: return QStringLiteral("Please enter a filename for the template.");
    case AddProblem::EmptyId: return QStringLiteral("Please enter a ID for the template.");
    case AddProblem::BadFileName:
        return QStringLiteral("Please enter a filename for the template without a folder in it.");
    case AddProblem::FileNameInUse: return QStringLiteral("That template file is already in use.") + rest;
    case AddProblem::IdInUse: return QStringLiteral("That template name is already in use.") + rest;
    }
    // Reached only by a value that none of the cases names.
    return QString();
}

TemplateSlots pushFront(const EditorSettings &settings, const TemplateSlot &t, const std::array<bool, TEMPLATE_SLOTS> &listed)
{
    const TemplateSlots now = readSlots(settings);
    TemplateSlots out;
    out[0] = t;
    // Old slot i - 1 moves to i, and listed is indexed by the old slot. With A, B, C stored and B
    // not listed, the result is t, A, empty, C; the gap stays until compact() closes it. The old
    // last slot has no place left and falls off the list, while its file stays in the folder.
    for (int i = 1; i < TEMPLATE_SLOTS; ++i)
        if (listed[i - 1])
            out[i] = now[i - 1];
    storeSlots(settings, out);
    return out;
}

} // namespace Templates
