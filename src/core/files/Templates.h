#pragma once

#include <QString>

#include <array>

// Up to nine page templates: each slot holds a file name (the file lives in the
// template folder) and an ID, the name the Templates menu shows. Slot 0 is the
// template added last. All state lives in the settings store and the folder;
// nothing is cached between calls.
inline constexpr int TEMPLATE_SLOTS = 9;

struct TemplateSlot
{
    QString fileName;
    QString id;

    bool inUse() const { return !fileName.isEmpty() && !id.isEmpty(); }
    bool operator==(const TemplateSlot &) const = default;
};

using TemplateSlots = std::array<TemplateSlot, TEMPLATE_SLOTS>;

class EditorSettings;

namespace Templates {

// The user's data folder + "/pelmora/Templates" ("" without a data folder); not created by asking.
QString folder();
// Creates the folder when it is missing; false when it cannot be had.
bool ensureFolder();
// A name that stays inside the folder: not empty, no "/", not "." or "..", no NUL.
bool isPlainFileName(const QString &fileName);
// The template file's full path, or "" when fileName is not a plain file name.
QString filePath(const QString &fileName);

TemplateSlot readSlot(const EditorSettings &settings, int slot);
void writeSlot(const EditorSettings &settings, int slot, const TemplateSlot &t);
TemplateSlots readSlots(const EditorSettings &settings);

// The rebuild: keeps the slots in use whose file exists and whose file name differs
// from the pair kept just before, in order, and stores them in slots 0, 1, ... with
// every other slot emptied. Returns the nine slots as stored.
TemplateSlots compact(const EditorSettings &settings);

enum class AddProblem { None, EmptyFileName, EmptyId, BadFileName, FileNameInUse, IdInUse };
// Why a new template cannot be added under these names, in the order the checks run.
// A file name is in use when a slot holds it or its file is already in the folder.
AddProblem checkNew(const EditorSettings &settings, const TemplateSlot &t);
// The message for a problem ("" for None).
QString problemText(AddProblem problem);

// Stores t in slot 0 and moves the listed slots down one place; the slot that falls
// off the end leaves the list (its file stays). listed[i] is false for a slot the menu
// does not show: it moves down as an empty slot. Returns the nine slots as stored.
TemplateSlots pushFront(const EditorSettings &settings, const TemplateSlot &t, const std::array<bool, TEMPLATE_SLOTS> &listed);

} // namespace Templates
