/*
 * Defines the log categories once for all files that include the header.
 */
#include "core/common/Logging.h"

Q_LOGGING_CATEGORY(lcFiles, "pelmora.files")
Q_LOGGING_CATEGORY(lcAuthoring, "pelmora.authoring")
Q_LOGGING_CATEGORY(lcFtp, "pelmora.ftp")
Q_LOGGING_CATEGORY(lcServices, "pelmora.services")
Q_LOGGING_CATEGORY(lcShell, "pelmora.shell")
