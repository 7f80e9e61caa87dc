#pragma once

#include <QObject>
#include <QString>

class MainWindow;

// The Options menu: default file types, tab length, word wrap and fonts.
class OptionCommands : public QObject
{
    Q_OBJECT

public:
    explicit OptionCommands(MainWindow &main);

    // The stored value of type entry i (0 to 3): ".htm", ".txt", ".asp", "" for all files.
    static QString fileTypeValue(int entry);
    // The Tab text of tab entry i (0 to 5): i + 3 blanks.
    static QString tabText(int entry);

    void setDefaultOpen(int entry);
    void setDefaultSave(int entry);
    void setTabLength(int entry);
    void toggleWordWrap();
    void showFonts();

private:
    MainWindow &m_main;
};
