/*
 * Sets up a throwaway application folder for one test and drives its widgets by object name. A
 * test fills the database through builder() and finish(), then calls start(), which opens and
 * loads the store, logs in and creates the screen host. The destructor closes the screens and then
 * checks the prompter's script. The free functions work under the program: they add or drop
 * database triggers, spoil the file's bytes, digest its tables, and click, type and read controls,
 * stopping the test through failMissing() when a control is absent.
 */
#include "TestApp.h"
#include "data/RegisterCopy.h"

#include "lists/LinkLabel.h"

#include <QDir>
#include <sqlite3.h>

#include <QAbstractButton>
#include <QKeyEvent>

// Save dialogs start in the temporary folder.
TestApp::TestApp() : paths(dir.path()) { prompter.startFolder = dir.path(); }

TestApp::~TestApp() {
    // The screens close before verify(), so a message shown while closing is checked too.
    if (m_host)
        m_host->closeAll();
    // Every test ends with the check that its dialogs went as scripted.
    prompter.verify(__FILE__, __LINE__);
}

void failWritesTo(const data::AppPaths& paths, const QString& table) {
    data::Database db(paths.database(), data::databaseKey());
    // Each operation gets its own BEFORE trigger; for table expert_msg, one of them is
    // fail_INSERT_expert_msg.
    for (const char* op : {"INSERT", "UPDATE", "DELETE"})
        db.exec(QStringLiteral(
                    "CREATE TRIGGER \"fail_%1_%2\" BEFORE %1 ON \"%2\" BEGIN SELECT RAISE(ABORT, 'write refused'); END")
                    .arg(QLatin1String(op), table));
}

void dropRecordGuards(data::Database& db) {
    // A server has no sqlite_master catalogue to read, so nothing is dropped there.
    if (db.onServer())
        return;
    QStringList triggers;
    data::Statement st =
        db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'draw_record'"));
    // All names are gathered first, so no DROP changes the catalogue while the query over it is
    // still stepping.
    while (st.step())
        triggers << st.text(0);
    for (const QString& name : triggers)
        db.exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
}

void damageMiddlePage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        QTest::qFail("cannot open the file to damage", __FILE__, __LINE__);
    // For a 100000-byte file this is byte 50037.
    const qint64 at = f.size() / 2 + 37;
    f.seek(at);
    char c = 0;
    f.getChar(&c);
    f.seek(at);
    // XOR with a nonzero value always changes the byte.
    f.putChar(char(c ^ 0x5a));
}

QByteArray contentHash(const QString& path) {
    data::Database db(path, data::databaseKey());
    QByteArray all;
    for (const data::TableDigest& d : data::digestOf(db))
        all += (d.table + QLatin1Char(' ') + QString::number(d.rows) + QLatin1Char(' ') + d.sha256 + QLatin1Char('\n')).toUtf8();
    return all;
}

void spoilDatabase(const QString& path, const QString& kind) {
    QFile file(path);
    if (kind == QLatin1String("empty") || kind == QLatin1String("truncated")) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        // "truncated" keeps half the file plus 100 bytes, so a 200000-byte file is cut to 100100.
        QVERIFY(file.resize(kind == QLatin1String("empty") ? 0 : file.size() / 2 + 100));
    } else if (kind == QLatin1String("damaged")) {
        damageMiddlePage(path);
    } else if (kind == QLatin1String("plain") || kind == QLatin1String("wrongkey")) {
        QVERIFY(QFile::remove(path));
        if (kind == QLatin1String("wrongkey")) {
            data::Database db(path, QStringLiteral("another key"), true);
            db.exec(QStringLiteral("CREATE TABLE t (x TEXT)"));
            return;
        }
        // The engine without a key writes an ordinary SQLite file.
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const int rc = sqlite3_exec(db, "CREATE TABLE expert_msg (Id TEXT, Name TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // The handle is closed before the comparison, because a failing QCOMPARE returns from the
        // function at once.
        QCOMPARE(rc, SQLITE_OK);
    } else if (kind == QLatin1String("notable")) {
        data::Database db(path, data::databaseKey());
        db.exec(QStringLiteral("DROP TABLE login_pwd"));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
    } else {
        QFAIL(qPrintable(QStringLiteral("no such kind of bad file: ") + kind));
    }
}

void failMissing(const QString& name, const char* type) {
    QTest::qFail(qPrintable(QStringLiteral("no control named %1 (%2)").arg(name, QLatin1String(type))), __FILE__,
                 __LINE__);
    // The throw ends the test's code at once, so child() never returns null to its caller.
    throw MissingControl();
}

std::unique_ptr<sample::Builder> TestApp::builder(bool deliveredExpertTypes) {
    auto b = std::make_unique<sample::Builder>(paths.database(), deliveredExpertTypes);
    b->setCheapHashes(true);
    return b;
}

void TestApp::addStandardUsers(sample::Builder& b) {
    const QString dept = b.addDepartment(QStringLiteral("办公室"));
    b.addUser(QStringLiteral("管理员甲"), QStringLiteral("admin"), kPassword, QStringLiteral("0"), dept);
    b.addUser(QStringLiteral("经理乙"), QStringLiteral("pm"), kPassword, QStringLiteral("1"), dept);
    b.addUser(QStringLiteral("领导丙"), QStringLiteral("leader"), kPassword, QStringLiteral("2"), dept);
}

void TestApp::start(const QString& account) {
    m_store = std::make_unique<data::DataStore>(paths, data::databaseKey(), serverUrl);
    m_store->LoadAll();
    m_session = std::make_unique<shell::Session>(*m_store, prompter);
    // Ending the program only sets a flag, so the test process runs on and can check it.
    m_session->endProgram = [this] { programEnded = true; };
    m_session->account = account;
    // The role is the account's Limits value in the login cache, read as a number.
    m_session->role = m_store->loginPwd.lookup(QStringLiteral("Id"), account, QStringLiteral("Limits")).toInt();
    m_stack = std::make_unique<QStackedWidget>();
    m_stack->resize(1000, 700);
    m_host = std::make_unique<shell::ScreenHost>(*m_session, m_stack.get());
}

void clickOn(QWidget* w) {
    if (!w)
        return;
    // Buttons go through click(); other widgets get a left click two pixels in from their top-left
    // corner.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->click();
        return;
    }
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
}

void clickNamed(QObject* root, const QString& name) { clickOn(child<QWidget>(root, name)); }

void typeInto(QObject* root, const QString& name, const QString& text) {
    QWidget* w = child<QWidget>(root, name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // Clearing first makes typeInto replace the text rather than append to it.
        e->clear();
        // QTest::keyClicks takes Latin-1 only; other characters (Chinese
        // names) arrive as key events that carry their text, as an input
        // method delivers them, so validators and change signals still run.
        for (const QChar ch : text) {
            // Typing "张a" sends one key event carrying "张", then a keyClick for 'a'.
            if (ch.unicode() < 0x80) {
                QTest::keyClick(e, ch.toLatin1());
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(e, &press);
                QCoreApplication::sendEvent(e, &release);
            }
        }
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentText(text);
    } else if (w) {
        // Any other widget gets its plainText property set.
        w->setProperty("plainText", text);
    }
}

QString labelText(QObject* root, const QString& name) {
    auto* l = child<QLabel>(root, name);
    return l ? l->text() : QString();
}

QColor textColorOf(QObject* root, const QString& name) {
    auto* l = child<QLabel>(root, name);
    return l ? lists::labelColor(l) : QColor();
}

double inkIn(const QImage& img, const QRect& r) {
    qsizetype dark = 0, all = 0;
    // Both bounds are inclusive, and counting stops at the image's edge.
    for (int y = r.top(); y <= r.bottom() && y < img.height(); ++y)
        for (int x = r.left(); x <= r.right() && x < img.width(); ++x, ++all)
            if (qGray(img.pixel(x, y)) < 200)
                ++dark;
    // A rectangle with no pixels in the image gives 0; 25 dark pixels out of 100 give 0.25.
    return all ? double(dark) / double(all) : 0;
}
