#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class Workspace;
class HelpWindow;
class AboutDialog;
class PrintDevice;
class SpellChecker;

// Printing, spell check, help and About.
class ServiceCommands : public QObject
{
    Q_OBJECT

public:
    ServiceCommands(Workspace &workspace, QObject *parent);
    ~ServiceCommands() override;

    // The spell-check command on the active page (the toolbar's Spelling button).
    void spellCheck();
    // The tool strip's Spelling: only on a page with text.
    void spellCheckText();
    // Prints text as the page holds it (its line breaks) with tag, its path, as the header.
    void printText(const QString &text, const QString &tag);
    // File > Print: the active page, when its text is not empty.
    void printActive();
    void showHelp();
    void showAbout();
    void openOnlineHelp();

    // The open help window and About box, nullptr when closed.
    HelpWindow *helpWindow() const;
    AboutDialog *aboutBox() const;

    // The printer of each job; the default opens the system's default printer and
    // gives nullptr when there is none.
    using PrinterFactory = std::function<std::unique_ptr<PrintDevice>()>;
    void setPrinterFactory(PrinterFactory factory) { m_printerFactory = std::move(factory); }

    SpellChecker &spellChecker() const { return *m_spellChecker; }
    void setSpellChecker(std::unique_ptr<SpellChecker> checker);

private:
    Workspace &m_workspace;
    PrinterFactory m_printerFactory;
    std::unique_ptr<SpellChecker> m_spellChecker;
    QPointer<QWidget> m_help;
    QPointer<QWidget> m_about;
};
