#pragma once

#include <QDockWidget>
#include <QUrl>

class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

// The Live Preview pane: the preview on top, the page's console messages and script errors
// under it (message, line). Choosing a message asks for its place in the page.
class LivePreviewPane : public QDockWidget
{
    Q_OBJECT

public:
    explicit LivePreviewPane(QWidget *parent);

    // The preview's widget, placed above the messages (the pane keeps it).
    void setView(QWidget *view);
    QWidget *view() const { return m_view; }

    enum class Level { Info, Warning, Error };
    void addMessage(Level level, const QString &message, int line, const QUrl &source);
    void clearMessages();
    QTreeWidget *messages() const { return m_messages; }

signals:
    // A message was chosen (clicked, or Enter on it).
    void messageChosen(const QUrl &source, int line);
    // The pane was closed from its own title bar.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void choose(QTreeWidgetItem *item);

    QSplitter *m_split = nullptr;
    QWidget *m_view = nullptr;
    QTreeWidget *m_messages = nullptr;
};
