#pragma once
// A real application folder in a temporary directory with a real database,
// a session logged in as a given account, and a screen host; plus helpers
// that drive widgets by object name.

#include "ScriptedPrompter.h"
#include "data/DataStore.h"
#include "sample/SampleData.h"
#include "shell/ScreenHost.h"
#include "shell/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <exception>
#include <memory>

class TestApp {
public:
    static inline const QString kPassword = QStringLiteral("secret");

    TestApp();
    ~TestApp();

    // A builder over a fresh ProSys.mdb; call finish() on it before start().
    std::unique_ptr<sample::Builder> builder(bool deliveredExpertTypes = true);
    // Department 0001 and the accounts admin (0001, "0"), pm (0002, "1") and
    // leader (0003, "2"), all with kPassword.
    static void addStandardUsers(sample::Builder& b);

    // Loads every cache and logs in as the account (the role is read from it).
    void start(const QString& account = QStringLiteral("0001"));

    QString folder() const { return dir.path(); }
    data::DataStore& store() { return *m_store; }
    shell::Session& session() { return *m_session; }
    shell::ScreenHost& host() { return *m_host; }
    ScriptedPrompter prompter;
    bool programEnded = false;

    QTemporaryDir dir;
    data::AppPaths paths;
    // When set before start(), the store reads the register on this server
    // (the application folder stays for everything else).
    QString serverUrl;

private:
    std::unique_ptr<data::DataStore> m_store;
    std::unique_ptr<shell::Session> m_session;
    std::unique_ptr<QStackedWidget> m_stack;
    std::unique_ptr<shell::ScreenHost> m_host;
};

// Makes every insert, update and delete on `table` of the application
// folder's database fail inside the engine, as a full disk or a damaged page
// would: a piece of work that meets it rolls back.
void failWritesTo(const data::AppPaths& paths, const QString& table);

// Drops the file's triggers that keep the draw records append-only, as
// anyone holding the file and its key can (found by name in the file's own
// catalogue, nothing of the program needed): a test that changes or deletes
// records on purpose, to show that the checks find it, does this first.
// Nothing on a server.
void dropRecordGuards(data::Database& db);

// Damages one byte in the middle of the file, inside a page well after the
// first: the file still opens and its tables are all there, but that page no
// longer reads back. Give the database some pages first (a few hundred
// experts with long texts).
void damageMiddlePage(const QString& path);

// A digest of what the database file at `path` holds, table by table: copies
// made through the engine hold the same rows under pages encrypted anew, so
// their bytes differ.
QByteArray contentHash(const QString& path);

// Turns the sound database at `path` into a damaged or foreign file:
// "empty", "truncated", "damaged" (one page), "plain" (an unencrypted SQLite
// file), "wrongkey" (encrypted with another key), "notable" (no login_pwd
// table) or "folder" (a folder in its place).
void spoilDatabase(const QString& path, const QString& kind);

// Widget helpers. A control that is not there fails the running test at once
// with its name: the test stops, so a renamed or removed control can never
// leave a test green.
struct MissingControl : std::exception {
    const char* what() const noexcept override { return "missing control"; }
};
[[noreturn]] void failMissing(const QString& name, const char* type);

template <class T = QWidget>
T* child(QObject* root, const QString& name) {
    T* w = root ? root->findChild<T*>(name) : nullptr;
    if (!w)
        failMissing(name, T::staticMetaObject.className());
    return w;
}
void clickOn(QWidget* w);
void clickNamed(QObject* root, const QString& name);
void typeInto(QObject* root, const QString& name, const QString& text); // replaces the text
QString labelText(QObject* root, const QString& name);

// Share of inked pixels (grey below 200) in a rectangle of a rendered page.
double inkIn(const QImage& img, const QRect& r);
QColor textColorOf(QObject* root, const QString& name);
