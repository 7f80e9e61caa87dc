#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class MainWindow;
class SiteChooserDialog;

// "Upload File" on the site used last, and the site chooser that each site slot of
// the Upload menu opens (connect to the site, or delete it from the list).
class UploadCommands : public QObject
{
    Q_OBJECT

public:
    explicit UploadCommands(MainWindow &main);

    void uploadFile();
    // Site slot i: the chooser for the site it shows, modal.
    void chooseSite(int slot);
    // The open chooser, or null.
    SiteChooserDialog *chooser() const;

private:
    void connectChosen();
    void cancelChosen();
    void deleteChosen();
    void closeChooser();
    void openBrowserOn(int position);
    void showSitesAfterRemoval(const QStringList &urls, int marker);

    MainWindow &m_main;
    QPointer<SiteChooserDialog> m_chooser;
};
