#pragma once

#include <QMdiSubWindow>

class TxtPad;
class frmNotePad;
class QMimeData;

// One open page: the text control, the page's full path (its Tag), caption,
// modified flag and the Tab text, with the editing operations the main window
// calls by name.
class frmChild : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit frmChild(frmNotePad &main);
    ~frmChild() override;

    TxtPad *txtPad() const { return m_txtPad; }

    QString tag() const { return m_tag; }
    void setTag(const QString &path) { m_tag = path; }

    bool modified() const;
    void setModified(bool on);

    QString tabText() const { return m_tabText; }
    void setTab(const QString &text) { m_tabText = text; }

    void kidUndo();
    void kidCut();
    void kidCopy();
    void kidPaste();
    void kidDelete();
    void toReset();

signals:
    // Emitted as the window goes away (the final close).
    void pageClosed(frmChild *page);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void applySettings();
    void onKeyDown(QKeyEvent *event, bool *consumed);
    void onMouseUp(Qt::MouseButton button, const QPoint &globalPos);
    void onDropped(const QMimeData *data);
    void runCloseRequest();

    frmNotePad &m_main;
    TxtPad *m_txtPad = nullptr;
    QString m_tag;
    QString m_tabText = QStringLiteral("    ");
};
