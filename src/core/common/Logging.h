#pragma once

#include <QLoggingCategory>

// One category per area, so that a failure's reason can be followed
// (QT_LOGGING_RULES="pelmora.*=true" shows them all).
Q_DECLARE_LOGGING_CATEGORY(lcFiles)
Q_DECLARE_LOGGING_CATEGORY(lcAuthoring)
Q_DECLARE_LOGGING_CATEGORY(lcFtp)
Q_DECLARE_LOGGING_CATEGORY(lcServices)
Q_DECLARE_LOGGING_CATEGORY(lcShell)
