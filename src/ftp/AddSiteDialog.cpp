#include "ftp/AddSiteDialog.h"

#include "core/common/Prompter.h"
#include "shell/Workspace.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "ftp/WindowPlacement.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString reminderTitle()
{
    return QCoreApplication::translate("AddSiteDialog", "REMINDER");
}
}

AddSiteDialog::AddSiteDialog(Workspace &workspace)
    : QDialog(&workspace.window())
    , m_workspace(workspace)
{
    setObjectName(QStringLiteral("frmCrypt"));
    setWindowTitle(tr(" ADD An Upload Site"));
    setModal(false);

    auto *grid = new QGridLayout(this);
    const auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(220);
        return e;
    };
    addressLabel = label("lblURL", QStringLiteral("FTP URL"));
    userLabel = label("lblName", QStringLiteral("Name"));
    passwordLabel = label("lblPassWord", QStringLiteral("Password"));
    addressField = edit("txtURL");
    userField = edit("txtName");
    passwordField = edit("txtPassWord");
    passwordField->setEchoMode(QLineEdit::Password);
    passwordField->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    savePasswordBox = new QCheckBox(tr("Save Password"), this);
    savePasswordBox->setObjectName(QStringLiteral("chkPass"));
    enterButton = new QPushButton(tr("ENTER"), this);
    enterButton->setObjectName(QStringLiteral("cmdSetVal"));
    enterButton->setAutoDefault(false);
    enterButton->setDefault(true);

    addressLabel->setBuddy(addressField);
    userLabel->setBuddy(userField);
    passwordLabel->setBuddy(passwordField);
    grid->addWidget(addressLabel, 0, 0);
    grid->addWidget(addressField, 0, 1);
    grid->addWidget(userLabel, 1, 0);
    grid->addWidget(userField, 1, 1);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(passwordField, 2, 1);
    grid->addWidget(savePasswordBox, 3, 1);
    grid->addWidget(enterButton, 4, 1, Qt::AlignRight);
    setTabOrder(addressField, userField);
    setTabOrder(userField, passwordField);
    setTabOrder(passwordField, savePasswordBox);
    setTabOrder(savePasswordBox, enterButton);

    connect(enterButton, &QPushButton::clicked, this, &AddSiteDialog::checkAddress);
    connect(qApp, &QApplication::focusChanged, this, &AddSiteDialog::onFocusChanged);
}

AddSiteDialog::~AddSiteDialog()
{
    // Hiding in the base destructor moves the focus; this half-destroyed dialog must not hear it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void AddSiteDialog::open()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    addressField->clear();
    userField->clear();
    passwordField->clear();
    savePasswordBox->setChecked(false);
    setKeptOnTop(*this, true);
    adjustSize();
    show();
    placeAtTopRightOf(*this, m_workspace.window());
    raise();
    activateWindow();
    addressField->setFocus();
}

bool AddSiteDialog::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        addressField->setFocus();
    return QDialog::event(e);
}

void AddSiteDialog::onFocusChanged(QWidget *old, QWidget *now)
{
    if (old == addressField && (now == userField || now == passwordField || now == enterButton))
        checkUrl();
}

void AddSiteDialog::checkUrl()
{
    const QString text = SiteList::stripScheme(addressField->text());
    if (text != addressField->text())
        addressField->setText(text);
    if (!SiteList::looksLikeHost(text)) {
        m_workspace.prompter().message(tr("FTP URL NEEDED"),
                           tr("You must enter a valid FTP URL, for example: \r\nftp.example.com"),
                           MsgButtons::Ok, MsgIcon::Information);
        addressField->clear();
        addressField->setFocus();
    }
}

void AddSiteDialog::checkAddress()
{
    if (addressField->text().isEmpty()) {
        m_workspace.prompter().message(reminderTitle(), tr("You need to enter an FTP URL."));
        return;
    }
    if (userField->text().isEmpty()) {
        m_workspace.prompter().message(reminderTitle(), tr("You need to enter a USER NAME."));
        return;
    }
    m_key = scrambleKey();
    m_password = passwordField->text();
    m_save = savePasswordBox->checkState() != Qt::Unchecked;
    if (m_password.isEmpty() && m_save) {
        m_workspace.prompter().message(reminderTitle(), tr("You need to enter a PASSWORD to save it."));
        return;
    }
    const QString url = addressField->text();
    const auto result = SiteList::storeNewSite(url, userField->text(), m_password, m_save, m_key);
    m_password.fill(QChar(0));
    m_password.clear();
    if (result == SiteList::StoreResult::Duplicate) {
        m_workspace.prompter().message(tr("REDUNDANT LOCATION"),
                           tr("There is already an entry for ") + url + QLatin1Char('.'), MsgButtons::Ok,
                           MsgIcon::Exclamation);
        return;
    }
    emit siteStored();
    close();
}

// Every way of closing (ENTER, the close box, Escape) ends here.
void AddSiteDialog::done(int result)
{
    QDialog::done(result);
    closing();
}

void AddSiteDialog::closing()
{
    hide();
    setKeptOnTop(*this, false);
    // A typed password is not kept in a hidden window.
    passwordField->clear();
    focusActivePage(m_workspace);
}
