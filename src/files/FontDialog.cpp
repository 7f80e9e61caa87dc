/*
 * Shows a face and a size list and puts each pick on the target page at once. The constructor
 * takes its starting values from the stored settings, then from the page, then from a fixed
 * default, and selects the matching list entries. Later picks run through applyFace() and
 * applySize(), which do nothing without a page. Only useSelections() writes to the settings, under
 * the same section and keys that the constructor reads.
 */
#include "files/FontDialog.h"

#include "core/common/Helpers.h"

#include "shell/PageEditor.h"
#include "core/files/EditorSettings.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include <cmath>

namespace {

const QString kSection = QStringLiteral("font preferences");


} // namespace

const QList<int> &FontDialog::sizes()
{
    static const QList<int> list = {8, 10, 12, 14, 16, 18, 20, 24};
    return list;
}

int FontDialog::sizeIndexFor(double size)
{
    // No early exit, so the last match wins: 11 is 1 away from both 10 and 12 and gives index 2
    // (12). 22 is 2 away from 20 and 24 and gives -1.
    int found = -1;
    for (int i = 0; i < sizes().size(); ++i)
        if (std::abs(sizes().at(i) - size) < 1.1)
            found = i;
    return found;
}

FontDialog::FontDialog(EditorSettings &settings, PageEditor *target, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_target(target)
{
    setObjectName(QStringLiteral("frmTxtFonts"));
    setWindowTitle(tr("Fonts"));
    setModal(true);

    fontBox = new QComboBox(this);
    fontBox->setObjectName(QStringLiteral("cboFonts"));
    fontBox->setAccessibleName(tr("Font"));
    fontBox->installEventFilter(this);
    sizeBox = new QComboBox(this);
    sizeBox->setObjectName(QStringLiteral("cboSize"));
    sizeBox->setAccessibleName(tr("Size"));
    sizeBox->installEventFilter(this);
    okButton = new QPushButton(tr("Use Selections"), this);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(fontBox, 0, 0);
    layout->addWidget(sizeBox, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons, 1, 0, 1, 2);

    const EditorSettings &reg = m_settings;
    const QString face = reg.value(kSection, QStringLiteral("font_Face"), QString());
    const QString size = reg.value(kSection, QStringLiteral("font_Size"), QString());
    // The stored face decides for both values: a stored size without a face is ignored.
    if (!face.isEmpty()) {
        m_face = face;
        m_size = leadingNumber(size);
        applyFace(m_face);
        applySize(m_size);
    } else if (m_target) {
        // The page's own font is only shown here, not applied again. A font set in pixels reports
        // -1 points, which selects no size.
        m_face = m_target->font().family();
        m_size = m_target->font().pointSizeF();
    } else {
        m_face = QStringLiteral("Arial");
        m_size = 12;
    }

    m_filling = true;
    fontBox->addItems(QFontDatabase::families());
    // Exact comparison: a face that is not installed selects nothing.
    fontBox->setCurrentIndex(fontBox->findText(m_face, Qt::MatchExactly | Qt::MatchCaseSensitive));
    for (int s : sizes())
        sizeBox->addItem(QString::number(s));
    // Qt selects the first item added to an empty list, so -1 must be set explicitly to leave the
    // box blank, as for size 30.
    sizeBox->setCurrentIndex(sizeIndexFor(m_size));
    m_filling = false;

    connect(fontBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Index -1 means the selection was cleared; there is no face to apply then.
        if (!m_filling && i >= 0)
            applyFace(fontBox->itemText(i));
    });
    connect(sizeBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling && i >= 0)
            applySize(sizeBox->itemText(i).toDouble());
    });
    connect(okButton, &QPushButton::clicked, this, &FontDialog::useSelections);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void FontDialog::applyFace(const QString &face)
{
    // m_target is a QPointer and turns null if the page is destroyed while the dialog exists.
    if (!m_target || face.isEmpty())
        return;
    // Works on a copy of the current font, so size and style stay when the face changes.
    QFont f = m_target->font();
    f.setFamily(face);
    m_target->setFont(f);
}

void FontDialog::applySize(double size)
{
    // Qt accepts only point sizes above zero.
    if (!m_target || size <= 0)
        return;
    QFont f = m_target->font();
    f.setPointSizeF(size);
    m_target->setFont(f);
}

bool FontDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Typing into the lists is refused; moving through them with the keyboard still works.
    if ((watched == fontBox || watched == sizeBox) && event->type() == QEvent::KeyPress) {
        // A letter or a blank is printable and swallowed. Arrow keys carry no text, and Tab and
        // Enter carry control characters, so they pass.
        const QString text = static_cast<QKeyEvent *>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FontDialog::useSelections()
{
    const EditorSettings &reg = m_settings;
    // A face that is not installed selects nothing in the list; storing that empty
    // selection would silently drop the face the user chose earlier.
    if (!fontBox->currentText().isEmpty())
        reg.setValue(kSection, QStringLiteral("font_Face"), fontBox->currentText());
    reg.setValue(kSection, QStringLiteral("font_Size"), QString::number(leadingNumber(sizeBox->currentText())));
    accept();
}
