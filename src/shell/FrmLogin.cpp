#include "shell/FrmLogin.h"

#include "lists/ElidedLabel.h"
#include "rules/DbMessages.h"
#include "rules/DefaultKey.h"
#include "rules/ServerLogin.h"
#include "shell/Controls.h"
#include "shell/DatabaseChoice.h"
#include "shell/FrmDbConnection.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace shell {

namespace {
const QString kLoginCaption = QStringLiteral("登录");
} // namespace

FrmLogin::FrmLogin(Session& session, QWidget* parent) : QWidget(parent), m_session(session) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(kLoginCaption);
    setFixedSize(440, 300);
    m_gate.keepTriesIn(&m_session.store); // failed logins counted in the file, past a restart

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 16);
    auto* banner = new QLabel(QStringLiteral("Quorva  评标专家库管理系统"), this);
    banner->setObjectName(QStringLiteral("picLogo"));
    banner->setAlignment(Qt::AlignCenter);
    banner->setFixedHeight(64);
    banner->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #000081, stop:1 #3a5fb0);"
                       "color: white; font-size: 18px; font-weight: bold;"));
    outer->addWidget(banner);

    auto* label1 = new QLabel(QStringLiteral("欢迎使用，请输入用户名和密码进行登录"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setContentsMargins(32, 8, 32, 0);
    outer->addWidget(label1);

    auto* grid = new QGridLayout();
    grid->setContentsMargins(60, 6, 60, 6);
    auto* label2 = new QLabel(QStringLiteral("用户名："), this);
    label2->setObjectName(QStringLiteral("Label2"));
    auto* label3 = new QLabel(QStringLiteral("密  码："), this);
    label3->setObjectName(QStringLiteral("Label3"));
    m_user = new QLineEdit(this);
    m_user->setObjectName(QStringLiteral("Text1"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text2"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    grid->addWidget(label2, 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(label3, 1, 0);
    grid->addWidget(m_password, 1, 1);
    outer->addLayout(grid);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addSpacing(16);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    outer->addLayout(buttons);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addSpacing(4);
    outer->addWidget(line);
    auto* where = new QHBoxLayout();
    where->setContentsMargins(16, 0, 16, 0);
    m_database = new lists::ElidedLabel(this);
    m_database->setObjectName(QStringLiteral("labDatabase"));
    auto* connection = namedButton(QStringLiteral("cmdConnection"), QStringLiteral("数据库连接…"), this);
    connection->setAutoDefault(false);
    where->addWidget(m_database, 1);
    where->addWidget(connection);
    outer->addLayout(where);
    showDatabase();

    connect(ok, &QPushButton::clicked, this, &FrmLogin::login);
    connect(connection, &QPushButton::clicked, this, &FrmLogin::chooseDatabase);
    connect(m_password, &QLineEdit::returnPressed, this, &FrmLogin::login);
    connect(cancel, &QPushButton::clicked, this, [this] { Q_EMIT cancelled(); });
}

bool FrmLogin::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        activate();
    return QWidget::event(e);
}

void FrmLogin::showDatabase() {
    m_database->setCellText(QStringLiteral("数据库：") + m_session.store.describeDatabase());
}

void FrmLogin::readAccounts() {
    data::DataStore& store = m_session.store;
    // The server is read once it knows who logs in (see login()).
    if (store.onServer())
        return;
    try {
        const BusyPointer busy;
        store.readForLogin();
    } catch (const data::DbError&) {
        m_readFailed = true;
        throw;
    }
    m_readFailed = false;
    m_accountsRead = true;
}

void FrmLogin::activate() {
    try {
        readAccounts();
    } catch (const data::DbError& err) {
        if (m_accountsRead || m_failureTold || !isVisible())
            return;
        m_failureTold = true; // say it once, not on every activation
        if (err.damaged()) {
            // Nobody can log in to a file whose accounts cannot be read: say
            // so once and close, instead of leaving a login that cannot work.
            // The cause in words (the engine's own stay out of it): the file
            // named when it could not be opened, else damage met reading it.
            const QString cause = err.facts().isEmpty() ? data::DataStore::kDamagedText : rules::describe(err);
            m_session.prompter.critical(cause + QStringLiteral("\n请管理员用备份文件更新专家库。"), kLoginCaption);
            Q_EMIT cancelled();
            return;
        }
        m_session.prompter.critical(m_session.store.onServer() ? failureText(err) : rules::describe(err),
                                    kLoginCaption);
    }
    // The user-name box takes the focus unless the user has already put it
    // somewhere: a click into the password box that activates the window
    // keeps it there.
    if (!m_password->hasFocus() && !m_user->hasFocus())
        m_user->setFocus();
}

bool FrmLogin::login() {
    const QString user = m_user->text().trimmed();
    const QString password = m_password->text().trimmed();
    if (m_readFailed) {
        // The accounts could not be read (a server out of reach): try again
        // rather than refuse every name, and say why when it still fails.
        try {
            readAccounts();
        } catch (const data::DbError& err) {
            m_session.prompter.critical(failureText(err), kLoginCaption);
            return false;
        }
    }
    data::DataStore& store = m_session.store;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<rules::Result<rules::login::LoggedIn>> tried;
    try {
        tried = store.onServer() ? rules::login::logInToServer(store, user, password)
                                 : m_gate.login(store.loginPwd, user, password);
    } catch (const data::DbError& err) {
        QApplication::restoreOverrideCursor();
        m_session.prompter.critical(failureText(err), kLoginCaption);
        return false;
    }
    QApplication::restoreOverrideCursor();
    const auto& result = *tried;
    if (result.ok()) {
        m_session.account = result.value().account;
        m_session.role = result.value().role;
        const QString reminder = rules::login::defaultKeyReminder(m_session.store, rules::Role(m_session.role));
        if (!reminder.isEmpty())
            m_session.prompter.information(reminder, kLoginCaption);
        Q_EMIT loggedIn();
        return true;
    }
    const rules::Outcome& o = result.outcome();
    m_session.prompter.show(o, kLoginCaption);
    QLineEdit* focus = o.input() == QLatin1String("user") ? m_user : m_password;
    focus->setFocus();
    if (focus == m_user && o.tone() == rules::Outcome::Tone::Critical)
        m_user->setSelection(0, int(user.size()));
    return false;
}

void FrmLogin::chooseDatabase() {
    FrmDbConnection dialog(m_session.store, m_session.prompter, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The store now reads another database: its accounts are read anew.
    m_accountsRead = false;
    m_failureTold = false;
    showDatabase();
    activate();
}

} // namespace shell
