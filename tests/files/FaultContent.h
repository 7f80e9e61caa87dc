#pragma once

#include "core/ftp/SiteList.h"

#include <QByteArray>
#include <QString>

// What the killed writer (fault_child) writes, so the test knows every state it may leave.
namespace FaultContent {

// A 2 MiB page in CR LF lines; generation 0 and 1 differ in every line.
inline QByteArray page(int generation)
{
    const QByteArray line = generation == 0 ? QByteArray("<p>old page line, kept until the new one is whole</p>\r\n")
                                            : QByteArray("<P>NEW PAGE LINE, WRITTEN WHOLE OR NOT AT ALL..</P>\r\n");
    QByteArray out;
    out.reserve(2 * 1024 * 1024);
    while (out.size() + line.size() <= 2 * 1024 * 1024)
        out += line;
    out += QByteArray(2 * 1024 * 1024 - out.size(), '\n');
    return out;
}

// Sites stored before the writer starts; it goes on with this number.
constexpr int kSitesBefore = 5;

inline void storeSite(SiteList &sites, int n)
{
    sites.storeNewSite(QStringLiteral("ftp%1.example.org").arg(n), QStringLiteral("user%1").arg(n),
                       QStringLiteral("pass%1").arg(n), n % 2 == 0, QStringLiteral("key"));
}

} // namespace FaultContent
