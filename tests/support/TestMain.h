/*
 * Supplies main() for widget test programs: it prepares the private environment, creates the
 * application, then runs the test object.
 */
#pragma once

// For tests of the windows; tests of the logic alone include CoreTestMain.h and link only
// the logic.
#include "support/CoreTestMain.h"

#include <QApplication>

// The environment comes first because QApplication reads QT_QPA_PLATFORM while it is constructed.
// Exit code 2 means the folders could not be made and no test ran.
#define PELMORA_TEST_MAIN(TestObject)                                   \
    int main(int argc, char *argv[])                                     \
    {                                                                    \
        if (!preparePelmoraTestEnvironment())                            \
            return 2;                                                    \
        QApplication app(argc, argv);                                    \
        QApplication::setApplicationName(QStringLiteral("pelmora"));     \
        app.setAttribute(Qt::AA_Use96Dpi, true);                         \
        TestObject tc;                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                       \
        return QTest::qExec(&tc, argc, argv);                            \
    }
