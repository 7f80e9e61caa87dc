#pragma once

#include "app/ProgramWindow.h"
#include "support/TestMain.h"
#include "shell/Workspace.h"
#include "core/common/Services.h"
#include "core/files/AppSettings.h"
#include "core/ftp/SiteList.h"
#include "support/ScriptedPrompter.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <memory>

// A clean start for a test of the site list's windows: no stored site, no recorded
// message, and a shown main window at pos that fits on the screen.
inline std::unique_ptr<ProgramWindow> freshSiteTestWindow(const QPoint &pos)
{
    testAppSettings().remove(SiteList::sitesSection);
    testAppSettings().remove(SiteList::namesSection);
    testAppSettings().remove(SiteList::passesSection);
    scriptedPrompter().clear();
    auto main = std::make_unique<ProgramWindow>(testServices());
    main->workspace().setTempPath(QStringLiteral("/tmp/"));
    main->move(pos);
    // Whole on the (small) test screen, so windows placed at its corner are too.
    main->resize(600, 450);
    main->show();
    if (!QTest::qWaitForWindowExposed(main.get()))
        return nullptr;
    return main;
}

// Presses Cancel in every "Connecting to ..." window shown while it lives, as a user
// tired of waiting for a server that does not answer.
class ConnectingCanceller
{
public:
    ConnectingCanceller()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QProgressDialog *>(w);
                if (dialog && dialog->isVisible() && dialog->labelText().startsWith(QStringLiteral("Connecting to "))) {
                    ++m_presses;
                    dialog->cancel();
                }
            }
        });
        m_poll.start(50);
    }
    int presses() const { return m_presses; }

private:
    QTimer m_poll;
    int m_presses = 0;
};
