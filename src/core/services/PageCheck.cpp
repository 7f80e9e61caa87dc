/*
 * Runs a page through HTML Tidy and returns the findings as a sorted list. The check gives the
 * parser a pointer to its own result; Tidy calls back with one message at a time, and the callback
 * appends to that result. Callback and pointer must therefore be in place before parsing starts.
 */
#include "core/services/PageCheck.h"

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

#include <algorithm>
#include <memory>

namespace PageCheck {

namespace {

struct DocDeleter
{
    void operator()(TidyDoc doc) const { tidyRelease(doc); }
};
using Doc = std::unique_ptr<std::remove_pointer_t<TidyDoc>, DocDeleter>;

// Takes every finding into the result and keeps the library from printing it.
Bool TIDY_CALL collect(TidyMessage message)
{
    auto *result = static_cast<Result *>(tidyGetAppData(tidyGetMessageDoc(message)));
    const TidyReportLevel level = tidyGetMessageLevel(message);
    // Informational levels are dropped; bad-document and fatal findings count as errors below.
    if (result && (level == TidyWarning || level == TidyError || level == TidyBadDocument || level == TidyFatal)) {
        Problem p;
        p.line = qMax(0, tidyGetMessageLine(message));
        p.column = qMax(0, tidyGetMessageColumn(message));
        p.error = level != TidyWarning;
        p.message = QString::fromUtf8(tidyGetMessage(message));
        result->problems.append(p);
    }
    return no;
}

} // namespace

Result check(const QByteArray &utf8)
{
    Result result;
    // Declared after result, so the document is released first.
    Doc doc(tidyCreate());
    if (!doc) {
        result.reason = QStringLiteral("The HTML checker could not be started.");
        return result;
    }
    tidySetAppData(doc.get(), &result);
    if (!tidySetMessageCallback(doc.get(), collect) || tidySetCharEncoding(doc.get(), "utf8") < 0
        || !tidyOptSetBool(doc.get(), TidyShowWarnings, yes) || !tidyOptSetBool(doc.get(), TidyQuiet, yes)
        || !tidyOptSetBool(doc.get(), TidyShowInfo, no) || !tidyOptSetInt(doc.get(), TidyShowErrors, 1000000)) {
        result.reason = QStringLiteral("The HTML checker refused its settings.");
        return result;
    }
    // The text goes in by its length: a NUL in the page does not end it.
    TidyBuffer input;
    tidyBufInit(&input);
    tidyBufAttach(&input, reinterpret_cast<byte *>(const_cast<char *>(utf8.constData())), uint(utf8.size()));
    const int rc = tidyParseBuffer(doc.get(), &input);
    // Lets go of the bytes without freeing them: they belong to utf8.
    tidyBufDetach(&input);
    // Tidy returns 1 for warnings and 2 for errors; only a negative code is a failed run.
    if (rc >= 0)
        tidyRunDiagnostics(doc.get());
    tidySetAppData(doc.get(), nullptr);
    if (rc < 0) {
        result.reason = QStringLiteral("The HTML checker could not read the page (code %1).").arg(rc);
        return result;
    }
    std::stable_sort(result.problems.begin(), result.problems.end(), [](const Problem &a, const Problem &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    result.ok = true;
    return result;
}

} // namespace PageCheck
