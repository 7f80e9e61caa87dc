/*
 * Lets the user pick a face and a size and shows each pick in the target editor at once, before
 * anything is stored. The constructor takes its starting values from the stored preferences, else
 * from the target's font, else from fixed defaults, then fills both lists and connects their
 * signals. From then on a selection goes to applyFace() or applySize(), which do nothing without a
 * target. Storing happens in useSelections() alone, so Cancel leaves the preferences as they were.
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

// The constructor reads and useSelections() writes under this name; if the two differed, the
// dialog would not find what it stored.
const QString kSection = QStringLiteral("font preferences");


} // namespace

const QList<int> &FontDialog::sizes()
{
    static const QList<int> list = {8, 10, 12, 14, 16, 18, 20, 24};
    return list;
}

// Most entries are 2 apart, so with a tolerance of 1.1 an odd size can match two of them and the
// later one wins: 9 is 1 away from both 8 and 10 and gives index 1. The gap before 24 is wider: 22
// is 2 away from both neighbours and gives -1.
int FontDialog::sizeIndexFor(double size)
{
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

    m_fontBox = new QComboBox(this);
    m_fontBox->setObjectName(QStringLiteral("cboFonts"));
    m_fontBox->setAccessibleName(tr("Font"));
    m_fontBox->installEventFilter(this);
    m_sizeBox = new QComboBox(this);
    m_sizeBox->setObjectName(QStringLiteral("cboSize"));
    m_sizeBox->setAccessibleName(tr("Size"));
    m_sizeBox->installEventFilter(this);
    m_okButton = new QPushButton(tr("Use Selections"), this);
    m_okButton->setObjectName(QStringLiteral("cmdOK"));
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cmdCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_fontBox, 0, 0);
    layout->addWidget(m_sizeBox, 0, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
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
        m_face = m_target->font().family();
        m_size = m_target->font().pointSizeF();
    } else {
        m_face = QStringLiteral("Arial");
        m_size = 12;
    }

    m_filling = true;
    m_fontBox->addItems(QFontDatabase::families());
    // Exact comparison: a face that is not installed selects nothing.
    m_fontBox->setCurrentIndex(m_fontBox->findText(m_face, Qt::MatchExactly | Qt::MatchCaseSensitive));
    for (int s : sizes())
        m_sizeBox->addItem(QString::number(s));
    m_sizeBox->setCurrentIndex(sizeIndexFor(m_size));
    m_filling = false;

    connect(m_fontBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling && i >= 0)
            applyFace(m_fontBox->itemText(i));
    });
    connect(m_sizeBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling && i >= 0)
            applySize(m_sizeBox->itemText(i).toDouble());
    });
    connect(m_okButton, &QPushButton::clicked, this, &FontDialog::useSelections);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void FontDialog::applyFace(const QString &face)
{
    if (!m_target || face.isEmpty())
        return;
    // Changes a copy of the target's current font, so the size stays as it is; applySize() keeps
    // the family in the same way, and the two can run in either order.
    QFont f = m_target->font();
    f.setFamily(face);
    m_target->setFont(f);
}

void FontDialog::applySize(double size)
{
    // QFont accepts only point sizes above 0, so zero or a negative number leaves the target
    // alone.
    if (!m_target || size <= 0)
        return;
    QFont f = m_target->font();
    f.setPointSizeF(size);
    m_target->setFont(f);
}

bool FontDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Typing into the lists is refused; moving through them with the keyboard still works.
    if ((watched == m_fontBox || watched == m_sizeBox) && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent *>(event)->text();
        // Arrow keys carry no text, and Tab, Enter and Escape carry control characters, so they
        // pass; letters, digits and the space bar stop here.
        if (!text.isEmpty() && text.at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void FontDialog::useSelections()
{
    // The const reference is not read-only: setValue() can be called through it and changes the
    // stored preferences.
    const EditorSettings &reg = m_settings;
    // A face that is not installed selects nothing in the list; storing that empty
    // selection would silently drop the face the user chose earlier.
    if (!m_fontBox->currentText().isEmpty())
        reg.setValue(kSection, QStringLiteral("font_Face"), m_fontBox->currentText());
    reg.setValue(kSection, QStringLiteral("font_Size"), QString::number(leadingNumber(m_sizeBox->currentText())));
    accept();
}
