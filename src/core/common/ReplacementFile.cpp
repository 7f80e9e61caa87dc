#include "core/common/ReplacementFile.h"

#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>

namespace {

QFileDevice::Permissions fromMode(mode_t m)
{
    QFileDevice::Permissions p;
    if (m & 0400) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (m & 0200) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (m & 0040) p |= QFileDevice::ReadGroup;
    if (m & 0020) p |= QFileDevice::WriteGroup;
    if (m & 0004) p |= QFileDevice::ReadOther;
    if (m & 0002) p |= QFileDevice::WriteOther;
    return p;
}

QString followLink(const QString &target)
{
    const QFileInfo info(target);
    return info.isSymLink() ? info.symLinkTarget() : target;
}

} // namespace

ReplacementFile::ReplacementFile(const QString &target)
    : m_target(followLink(target))
    , m_temp(QFileInfo(m_target).absolutePath() + QLatin1Char('/') + temporaryName(QFileInfo(m_target).fileName()))
{
}

ReplacementFile::~ReplacementFile()
{
    if (!m_committed)
        m_temp.remove();
}

QString ReplacementFile::temporaryName(QString name)
{
    constexpr qsizetype kNameMax = 255 - 8;
    while (QFile::encodeName(name).size() > kNameMax)
        name.chop(name.size() >= 2 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    return QLatin1Char('.') + name + QStringLiteral(".XXXXXX");
}

bool ReplacementFile::open()
{
    if (!m_temp.open())
        return false;
    const QFileInfo old(m_target);
    if (old.exists()) {
        m_temp.setPermissions(old.permissions());
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        m_temp.setPermissions(fromMode(0666 & ~mask));
    }
    return true;
}

bool ReplacementFile::commit()
{
    if (!m_temp.flush())
        return false;
    m_temp.close();
    if (::rename(QFile::encodeName(m_temp.fileName()).constData(), QFile::encodeName(m_target).constData()) != 0)
        return false;
    m_committed = true;
    m_temp.setAutoRemove(false);
    return true;
}
