#include "ftp/AddSiteDialog.h"

#include "core/common/Prompter.h"
#include "shell/MainWindow.h"
#include "core/ftp/Scrambler.h"
#include "core/ftp/SiteList.h"
#include "ftp/WindowPlacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kReminder = QStringLiteral("REMINDER");
}

AddSiteDialog::AddSiteDialog(MainWindow &main)
    : QDialog(&main)
    , m_main(main)
{
    setObjectName(QStringLiteral("frmCrypt"));
    setWindowTitle(QStringLiteral(" ADD An Upload Site"));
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
    lblURL = label("lblURL", QStringLiteral("FTP URL"));
    lblName = label("lblName", QStringLiteral("Name"));
    lblPassWord = label("lblPassWord", QStringLiteral("Password"));
    txtURL = edit("txtURL");
    txtName = edit("txtName");
    txtPassWord = edit("txtPassWord");
    txtPassWord->setEchoMode(QLineEdit::Password);
    txtPassWord->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    chkPass = new QCheckBox(QStringLiteral("Save Password"), this);
    chkPass->setObjectName(QStringLiteral("chkPass"));
    cmdSetVal = new QPushButton(QStringLiteral("ENTER"), this);
    cmdSetVal->setObjectName(QStringLiteral("cmdSetVal"));
    cmdSetVal->setAutoDefault(false);
    cmdSetVal->setDefault(true);

    lblURL->setBuddy(txtURL);
    lblName->setBuddy(txtName);
    lblPassWord->setBuddy(txtPassWord);
    grid->addWidget(lblURL, 0, 0);
    grid->addWidget(txtURL, 0, 1);
    grid->addWidget(lblName, 1, 0);
    grid->addWidget(txtName, 1, 1);
    grid->addWidget(lblPassWord, 2, 0);
    grid->addWidget(txtPassWord, 2, 1);
    grid->addWidget(chkPass, 3, 1);
    grid->addWidget(cmdSetVal, 4, 1, Qt::AlignRight);
    setTabOrder(txtURL, txtName);
    setTabOrder(txtName, txtPassWord);
    setTabOrder(txtPassWord, chkPass);
    setTabOrder(chkPass, cmdSetVal);

    connect(cmdSetVal, &QPushButton::clicked, this, &AddSiteDialog::checkAddress);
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
    txtURL->clear();
    txtName->clear();
    txtPassWord->clear();
    chkPass->setChecked(false);
    setKeptOnTop(*this, true);
    adjustSize();
    show();
    placeAtTopRightOf(*this, m_main);
    raise();
    activateWindow();
    txtURL->setFocus();
}

bool AddSiteDialog::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        txtURL->setFocus();
    return QDialog::event(e);
}

void AddSiteDialog::onFocusChanged(QWidget *old, QWidget *now)
{
    if (old == txtURL && (now == txtName || now == txtPassWord || now == cmdSetVal))
        checkUrl();
}

void AddSiteDialog::checkUrl()
{
    const QString text = SiteList::stripScheme(txtURL->text());
    if (text != txtURL->text())
        txtURL->setText(text);
    if (!SiteList::looksLikeHost(text)) {
        prompter().message(QStringLiteral("FTP URL NEEDED"),
                           QStringLiteral("You must enter a valid FTP URL, for example: \r\nftp.example.com"),
                           MsgButtons::Ok, MsgIcon::Information);
        txtURL->clear();
        txtURL->setFocus();
    }
}

void AddSiteDialog::checkAddress()
{
    if (txtURL->text().isEmpty()) {
        prompter().message(kReminder, QStringLiteral("You need to enter an FTP URL."));
        return;
    }
    if (txtName->text().isEmpty()) {
        prompter().message(kReminder, QStringLiteral("You need to enter a USER NAME."));
        return;
    }
    m_key = scrambleKey();
    m_password = txtPassWord->text();
    m_save = chkPass->checkState() != Qt::Unchecked;
    if (m_password.isEmpty() && m_save) {
        prompter().message(kReminder, QStringLiteral("You need to enter a PASSWORD to save it."));
        return;
    }
    const QString url = txtURL->text();
    const auto result = SiteList::storeNewSite(url, txtName->text(), m_password, m_save, m_key);
    m_password.fill(QChar(0));
    m_password.clear();
    if (result == SiteList::StoreResult::Duplicate) {
        prompter().message(QStringLiteral("REDUNDANT LOCATION"),
                           QStringLiteral("There is already an entry for ") + url + QLatin1Char('.'), MsgButtons::Ok,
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
    txtPassWord->clear();
    focusActivePage(m_main);
}
