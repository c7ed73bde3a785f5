// How the failures the data layer reports are worded: the facts go where the
// text names them, and a failure another one caused shows that one under it.
#include "rules/DbMessages.h"

#include <QTest>

using data::DbError;
using Reason = DbError::Reason;

// Registers the enum with Qt's meta-type system so that QTest::addColumn<Reason> and QFETCH can
// carry it through the data table.
Q_DECLARE_METATYPE(DbError::Reason)

class TestDbMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void factsTakeTheirPlaces_data() {
        QTest::addColumn<Reason>("reason");
        QTest::addColumn<QStringList>("facts");
        QTest::addColumn<QString>("text");
        QTest::newRow("file migration step")
            << Reason::FileMigrationFailed << QStringList{"ProSys.mdb", "3", "抽取记录与投标单位"}
            << "数据库文件“ProSys.mdb”升级到版本 3（抽取记录与投标单位）时失败，文件没有改变。";
        // An empty step name drops the parenthesised part and its brackets, leaving "版本 3时失败" with
        // no space before 时.
        QTest::newRow("file migration, recording the version")
            << Reason::FileMigrationFailed << QStringList{"ProSys.mdb", "3", ""}
            << "数据库文件“ProSys.mdb”升级到版本 3时失败，文件没有改变。";
        QTest::newRow("server migration step")
            << Reason::ServerMigrationFailed << QStringList{"2", "记录数据库版本"}
            << "服务器上的专家数据库升级到版本 2（记录数据库版本）时失败，数据库没有改变。";
        // The facts are the table name, the row count before the copy and the row count after it,
        // in that order.
        QTest::newRow("rows differ after a copy")
            << Reason::CopyMismatch << QStringList{"expert_msg", "120", "119"}
            << "数据表 expert_msg 写入后与原数据不一致（原有 120 行，写入后 119 行），目标数据库没有改变。";
        QTest::newRow("versions differ") << Reason::VersionsDiffer << QStringList{"2", "3"}
                                         << "所选的专家数据库是版本 2，现在的专家库是版本 3，不能直接更新。";
        QTest::newRow("newer file") << Reason::VersionNewer << QStringList{"7"}
                                    << "数据库文件的版本（7）比本程序新，请升级程序后再打开。";
        QTest::newRow("wrong key") << Reason::FileUnusable << QStringList{"ProSys.mdb"}
                                   << "数据库文件“ProSys.mdb”无法打开：密码不正确，或者它不是本系统的数据库。";
        QTest::newRow("table missing") << Reason::TableMissing << QStringList{"draw_record"}
                                       << "数据库中缺少数据表“draw_record”，它不是本系统完整的专家数据库。";
    }
    void factsTakeTheirPlaces() {
        QFETCH(Reason, reason);
        QFETCH(QStringList, facts);
        QFETCH(QString, text);
        // The engine's own words are given but never appear in the expected text, so describe
        // builds its sentence only from the reason and the facts.
        QCOMPARE(rules::describe(DbError(reason, facts, QStringLiteral("engine words"))), text);
    }

    void detailShowsTheCause() {
        // With no cause set, the detail is just the engine's words.
        const DbError plain(Reason::ServerUnreachable, {}, QStringLiteral("connection refused"), DbError::Kind::Lost);
        QCOMPARE(rules::describeDetail(plain), QStringLiteral("connection refused"));

        DbError stopped(Reason::FileMigrationFailed, {QStringLiteral("ProSys.mdb"), QStringLiteral("3"), QString()},
                        QStringLiteral("injected"));
        // The detail for a cause is the cause's own sentence, then a space, then the cause's
        // engine words.
        stopped.setCause(DbError(Reason::ReadWriteFailed, {}, QStringLiteral("injected")));
        QCOMPARE(rules::describeDetail(stopped), QStringLiteral("数据库读写失败。 injected"));
        // failureOf puts the outer failure's sentence first, then a newline, then the cause's
        // detail beneath it.
        QCOMPARE(rules::failureOf(stopped).text(),
                 QStringLiteral("数据库文件“ProSys.mdb”升级到版本 3时失败，文件没有改变。\n数据库读写失败。 injected"));
    }
};

// Runs the tests on a core application with no GUI, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestDbMessages)
#include "test_db_messages.moc"
