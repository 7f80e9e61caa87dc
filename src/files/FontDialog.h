#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

class QComboBox;
class QPushButton;
class EditorSettings;
class PageEditor;

// The editor font dialog: a face and a size, applied to the target page at once and
// stored for new pages by "Use Selections".
class FontDialog : public QDialog
{
    Q_OBJECT

public:
    // target: the active page's text control, or nullptr without a page. Opening applies
    // a stored face and size to the target at once.
    FontDialog(EditorSettings &settings, PageEditor *target, QWidget *parent = nullptr);

    QString chosenFace() const { return m_face; }
    double chosenSize() const { return m_size; }

    // The sizes the list offers, in order.
    static const QList<int> &sizes();
    // The list position a size selects: the last offered size less than 1.1 away, -1 for none.
    static int sizeIndexFor(double size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *m_fontBox = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    void applyFace(const QString &face);
    void applySize(double size);
    void useSelections();

    EditorSettings &m_settings;
    QPointer<PageEditor> m_target;
    QString m_face;
    double m_size = 0;
    // Set while the dialog selects list entries itself: those selections are not applied.
    bool m_filling = false;
};
