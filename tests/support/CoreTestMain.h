#pragma once

#include <QCoreApplication>
#include <QTest>

// Gives the test process its own HOME and XDG folders (so no test touches the user's
// settings and tests run in parallel), the offscreen platform, and the scripted prompter.
// Returns false when the folders could not be made.
bool preparePelmoraTestEnvironment();
// The private root folder made for this process.
QString testRootFolder();

class AppSettings;
struct Services;
// The scripted prompter, a real settings database in the test's configuration folder (with
// the option store and the site list over it), the system clock and the desktop's browser.
const Services &testServices();
// The application settings in testServices()' database.
const AppSettings &testAppSettings();
// Starts testServices()' settings database over, empty.
void freshTestSettings();

// For tests of the logic alone (no widgets).
#define PELMORA_CORE_TEST_MAIN(TestObject)                               \
    int main(int argc, char *argv[])                                     \
    {                                                                    \
        if (!preparePelmoraTestEnvironment())                            \
            return 2;                                                    \
        QCoreApplication app(argc, argv);                                \
        QCoreApplication::setApplicationName(QStringLiteral("pelmora")); \
        TestObject tc;                                                   \
        QTEST_SET_MAIN_SOURCE_PATH                                       \
        return QTest::qExec(&tc, argc, argv);                            \
    }
