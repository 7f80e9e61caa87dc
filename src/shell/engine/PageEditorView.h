#pragma once

// Private to the page editor: only PageEditor.cpp and the files of this folder include this
// header. Everything else works through PageEditor, which never shows the engine.
#include <Qsci/qsciscintilla.h>

#include <QPointer>

#include <functional>

class QMimeData;

// The engine widget of one page: the focusable text control (`txtPad`) that users, tests and
// assistive tools reach. It hands keys, clicks and drops to its PageEditor and keeps the
// page's changed flag; the editing members live in PageEditor.
class PageEditorView : public QsciScintilla
{
    Q_OBJECT
    Q_PROPERTY(bool DataChanged READ dataChanged WRITE setDataChanged)

public:
    explicit PageEditorView(QWidget *parent = nullptr);

    // Set by every change of the text, cleared when the page is saved.
    bool dataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed);
    // Runs setText, a change of the whole text, without the engine's UTF-16 line index (kept
    // up to date through a large insertion it costs more than the insertion); the index is
    // made again when it is next needed (see PageAccessible).
    void setTextWithoutIndex(const std::function<void()> &setText);
    // Shows bar (or nothing, for nullptr) as a strip across the top, above the text.
    void setTopBar(QWidget *bar);

    // textChanged() comes after the change: the engine only says a change is coming (its
    // notices after a change cost a count from the page's start), so the edits made while a
    // scope lives are announced when it ends; one made outside every scope is announced as
    // soon as the event loop runs. Every event of the view and every edit PageEditor makes
    // is in a scope.
    class ChangeScope
    {
    public:
        explicit ChangeScope(PageEditorView &view);
        ~ChangeScope();
        ChangeScope(const ChangeScope &) = delete;
        ChangeScope &operator=(const ChangeScope &) = delete;

    private:
        QPointer<PageEditorView> m_view;
    };

signals:
    // The changed flag was set or cleared (a save, a reload).
    void dataChangedChanged(bool changed);
    void keyDown(QKeyEvent *event, bool *consumed);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &globalPos);
    void dropped(const QMimeData *data);

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;

private:
    // True when a command of the window answers this key (enabled or not).
    bool isCommandKey(const QKeyEvent &key) const;

    // The engine said a change is coming; announce it once the change is made.
    void changeComing();
    void announceChange();

    int m_changeScopes = 0;
    bool m_changePending = false;
    bool m_announceQueued = false;
    bool m_dataChanged = false;
    // Counts every change of the text (a drop that changed nothing is told so).
    quint64 m_changes = 0;
    QPointer<QWidget> m_topBar;
    void placeTopBar();
};
