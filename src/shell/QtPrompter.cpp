#include "shell/QtPrompter.h"

#include "core/common/Helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

// An open modal dialog comes first, so a question asked from within it appears above it and not
// behind. Null, when no window is active, gives a dialog without a parent.
QWidget *QtPrompter::owner()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    return QApplication::activeWindow();
}

MsgAnswer QtPrompter::message(const QString &title, const QString &text, MsgButtons buttons, MsgIcon icon,
                              bool topmost, const QString &detail)
{
    QMessageBox box(owner());
    // An empty title falls back to the program's name.
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    // Texts carry names from outside (files, FTP servers): never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case MsgButtons::YesNoEscapeCancels: {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Only Yes and No show; the hidden Cancel takes Escape and the title bar's close.
        QAbstractButton *cancel = box.button(QMessageBox::Cancel);
        cancel->hide();
        // Escape now ends exec() with Cancel, even though the user never sees that button.
        box.setEscapeButton(cancel);
        break;
    }
    }
    // Set before exec(), because changing window flags hides a window already shown.
    if (topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The reason, for whoever wants it, behind "Show Details...".
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    // Ok has no case of its own and arrives through the default. There a YesNo question becomes No
    // and a YesNoEscapeCancels one Cancel, so a box ended without a listed button is not taken for
    // a Yes.
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default:
        return buttons == MsgButtons::YesNo                ? MsgAnswer::No
               : buttons == MsgButtons::YesNoEscapeCancels ? MsgAnswer::Cancel
                                                           : MsgAnswer::Ok;
    }
}

std::optional<QString> QtPrompter::input(const InputRequest &request)
{
    QInputDialog dialog(owner());
    dialog.setWindowTitle(request.title);
    dialog.setLabelText(request.prompt);
    dialog.setTextEchoMode(request.password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setTextValue(request.defaultText);
    // A window manager elides a title wider than its window: make room for the whole title,
    // in the bold face title bars often use, and for the frame's icon and buttons beside it.
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    const QFontMetrics title(titleFont);
    int width = title.horizontalAdvance(request.title) + 8 * title.height();
    if (const QScreen *screen = dialog.screen())
        width = qMin(width, screen->availableGeometry().width() * 9 / 10);
    // The dialog's layout sets its own minimum from its parts', so the width goes to the prompt.
    width -= 2 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(width);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// Turns semicolon lists into Qt's form: "HTML Files" with "*.htm;*.html" becomes "HTML Files
// (*.htm *.html)". Empty parts, as after a trailing semicolon, are dropped. The order is kept,
// which chooseFile() relies on for its index.
QStringList QtPrompter::qtFilters(const QList<FileFilter> &filters)
{
    QStringList out;
    for (const auto &f : filters) {
        QStringList patterns = f.second.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "*.*" means every file; here it would match only names that hold a dot.
        for (QString &p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        out << f.first + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

std::optional<QString> QtPrompter::chooseFile(const FileDialogRequest &request)
{
    QFileDialog dialog(owner(), request.title, request.folder);
    if (request.chooseFolder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
    // Open also accepts a name that does not exist yet; the caller says so.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(request.forSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    const QStringList filters = qtFilters(request.filters);
    dialog.setNameFilters(filters);
    const int index = request.firstFilter >= 1 && request.firstFilter <= filters.size() ? request.firstFilter - 1 : 0;
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.at(index));
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
