/*
 * Lets the user choose the file or a PostgreSQL server as the data store's database. The
 * constructor lays out the two radio buttons, the connection-string box, a hint and an environment
 * notice, then presets them from the environment variable, the store's current server or the file.
 * Test and OK both go through checkedUrl, which refuses an unusable string, and answers, which
 * tries to reach the server. apply then calls offerNewDatabase, stores the choice in the settings
 * and switches the store; when the environment names the server, every choice control is locked
 * and apply changes nothing.
 */
#include "shell/FrmDbConnection.h"

#include "data/ServerUrl.h"
#include "lists/ElidedLabel.h"
#include "shell/Controls.h"
#include "shell/DatabaseChoice.h"
#include "shell/FrmNewDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QVBoxLayout>

namespace shell {

namespace {
const QString kConnectionCaption = QStringLiteral("数据库连接");

// A wrapped grey label, used for the password hint and the environment notice.
QLabel* remark(const QString& name, const QString& text, QWidget* parent) {
    QLabel* label = namedLabel(name, text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #555555;"));
    return label;
}
} // namespace

FrmDbConnection::FrmDbConnection(data::DataStore& store, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_store(store), m_prompter(prompter), m_fromEnvironment(!environmentServerUrl().isEmpty()) {
    setObjectName(QStringLiteral("frmDbConnection"));
    setWindowTitle(kConnectionCaption);
    setMinimumWidth(560);
    auto* layout = new QVBoxLayout(this);

    m_file = new QRadioButton(QStringLiteral("本机数据库文件（ProSys.mdb）"), this);
    m_file->setObjectName(QStringLiteral("optFile"));
    layout->addWidget(m_file);
    auto* path = new lists::ElidedLabel(this);
    path->setObjectName(QStringLiteral("labFile"));
    // The file's absolute native path is shown even while a server is chosen, so the user sees
    // which file the file option means.
    path->setCellText(QDir::toNativeSeparators(QFileInfo(store.paths().database()).absoluteFilePath()));
    path->setContentsMargins(22, 0, 0, 6);
    path->setStyleSheet(QStringLiteral("color: #555555;"));
    layout->addWidget(path);

    m_server = new QRadioButton(QStringLiteral("数据库服务器"), this);
    m_server->setObjectName(QStringLiteral("optServer"));
    layout->addWidget(m_server);
    auto* urlRow = new QHBoxLayout();
    urlRow->setContentsMargins(22, 0, 0, 0);
    urlRow->addWidget(namedLabel(QStringLiteral("labUrl"), QStringLiteral("连接字符串："), this));
    m_url = namedEdit(QStringLiteral("txtUrl"), this);
    m_url->setPlaceholderText(QStringLiteral("host=服务器 dbname=quorva user=用户名 或 service=quorva"));
    urlRow->addWidget(m_url, 1);
    layout->addLayout(urlRow);
    QLabel* hint =
        remark(QStringLiteral("labHint"),
               QStringLiteral("连接字符串中不写密码：密码写在 PostgreSQL 的密码文件（~/.pgpass）中。"), this);
    hint->setContentsMargins(22, 0, 0, 0);
    layout->addWidget(hint);

    m_environment = remark(QStringLiteral("labEnvironment"),
                           QStringLiteral("环境变量 %1 已指定数据库服务器，这里不能更改。\n"
                                          "要改用其他数据库，请先清除这个环境变量。")
                               .arg(kServerUrlVariable),
                           this);
    m_environment->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_environment->setVisible(m_fromEnvironment);
    layout->addSpacing(6);
    layout->addWidget(m_environment);
    layout->addStretch(1);

    m_test = namedButton(QStringLiteral("cmdTest"), QStringLiteral("测试连接"), this);
    QPushButton* ok = namedButton(QStringLiteral("cmdOK"), QStringLiteral("确定"), this);
    QPushButton* cancel = namedButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(m_test);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // A connection string with a password is never shown: the server's label
    // stands for it.
    auto shown = [](const QString& url) { return data::serverUrlHasPassword(url) ? data::serverLabel(url) : url; };
    // Three presets: the environment's server, locked and greyed; the store's current server,
    // whose string is left out of the box when it holds a password so the user must type it again;
    // otherwise the file.
    if (m_fromEnvironment) {
        m_server->setChecked(true);
        m_url->setText(shown(environmentServerUrl()));
        m_url->setReadOnly(true);
        QPalette grey = m_url->palette();
        grey.setColor(QPalette::Base, grey.color(QPalette::Window));
        m_url->setPalette(grey);
        m_file->setEnabled(false);
        m_server->setEnabled(false);
    } else if (store.onServer()) {
        m_server->setChecked(true);
        if (!data::serverUrlHasPassword(store.serverUrl()))
            m_url->setText(store.serverUrl());
    } else {
        m_file->setChecked(true);
    }
    // The toggled signal is connected only below, so the setChecked calls above do not reach
    // showChoice; this call brings the box and test button in line with the preset.
    showChoice();

    // Only the server button is connected: both radio buttons share this parent and are
    // auto-exclusive, so checking the file unchecks the server and fires this too.
    connect(m_server, &QRadioButton::toggled, this, &FrmDbConnection::showChoice);
    connect(m_test, &QPushButton::clicked, this, &FrmDbConnection::testConnection);
    // The dialog closes only when apply succeeds; otherwise it stays open with the reason already
    // shown.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (apply())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmDbConnection::showChoice() {
    const bool server = m_server->isChecked();
    m_url->setEnabled(server);
    m_test->setEnabled(server);
    // The box takes the focus only when the user may edit it.
    if (server && !m_fromEnvironment)
        m_url->setFocus();
}

// The environment's string is returned unchecked. A typed string is trimmed and checked; on
// refusal the user is told, the box is selected, and the empty text signals failure to the caller.
QString FrmDbConnection::checkedUrl() {
    if (m_fromEnvironment)
        return environmentServerUrl();
    const QString url = m_url->text().trimmed();
    const QString refusal = serverUrlRefusal(url);
    if (refusal.isEmpty())
        return url;
    m_prompter.information(refusal, kConnectionCaption);
    focusAndSelect(m_url);
    return {};
}

// Only whether data::Database::server throws matters here; what it returns is not kept.
bool FrmDbConnection::answers(const QString& url) {
    try {
        const BusyPointer busy;
        data::Database::server(url);
    } catch (const data::DbError& e) {
        // A server that asks for a password answered: each user logs in
        // there with his own.
        if (e.reason() != data::DbError::Reason::ServerLoginRefused) {
            m_prompter.critical(failureText(e), kConnectionCaption);
            return false;
        }
    }
    return true;
}

void FrmDbConnection::testConnection() {
    const QString url = checkedUrl();
    if (url.isEmpty())
        return;
    if (!answers(url))
        return;
    // Success names the server by its label rather than repeating the string.
    m_prompter.information(QStringLiteral("连接成功。\n%1").arg(data::serverLabel(url)), kConnectionCaption);
}

// Order matters: a file choice leaves url empty and skips the check and the connection attempt.
// offerNewDatabase gets the file path, the key and the url. If it declines, nothing is stored and
// the store is not moved. The store is switched even when the settings cannot be written, and the
// user is told the choice lasts only for this run.
bool FrmDbConnection::apply() {
    if (m_fromEnvironment)
        return true; // nothing to choose
    QString url;
    if (m_server->isChecked()) {
        url = checkedUrl();
        if (url.isEmpty())
            return false;
    }
    if (!url.isEmpty() && !answers(url))
        return false;
    if (!offerNewDatabase(m_prompter, {m_store.paths().database(), m_store.key(), url}, this))
        return false;
    const bool stored = storeServerUrl(url);
    m_store.useServer(url);
    if (!stored)
        m_prompter.information(QStringLiteral("数据库连接设置无法保存到用户设置中：本次运行使用所选的数据库，"
                                              "下次启动时仍使用原来的数据库。"),
                               kConnectionCaption);
    return true;
}

} // namespace shell
