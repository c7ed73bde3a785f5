// quorva-admin as an office's scheduler runs it: a process without a
// display, against real database files. Each command's success, refusals and
// failures with their exit codes and the texts the screens show; a refused
// or failed command leaves the database byte-identical.
#include "TestApp.h"
#include "VersionFixture.h"
#include "data/Migrations.h"
#include "transfer/TransferFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using version_fixture::fileBytes;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }
// The login name the system gives the tool in these tests.
const QString kLoginName = QStringLiteral("clerk");

QString fixture(const QString& name) { return QStringLiteral(TRANSFER_FIXTURES "/") + name; }

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs quorva-admin with `arguments`, with no display and with `settings`
// added to the environment.
Run admin(const QStringList& arguments, const QList<QPair<QString, QString>>& settings = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(display));
    for (const auto& [name, value] : settings)
        env.insert(name, value);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ADMIN_PROGRAM), arguments);
    Run run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// The run ended with `exitCode` and said each of `said` (whitespace and line
// breaks aside); a run that succeeded said nothing on stderr, one that did
// not gave its reason there.
void expectRun(const Run& run, int exitCode, const QStringList& said) {
    const QString all = (run.out + QLatin1Char('\n') + run.err).simplified();
    const QString shown = QStringLiteral("exit %1\nstdout:\n%2\nstderr:\n%3").arg(run.exitCode).arg(run.out, run.err);
    QVERIFY2(run.exitCode == exitCode, qPrintable(shown));
    for (const QString& text : said)
        QVERIFY2(all.contains(text.simplified()), qPrintable(text + QStringLiteral("\nnot in\n") + shown));
    QVERIFY2(exitCode == 0 ? run.err.isEmpty() : !run.err.isEmpty(), qPrintable(shown));
}

// An office's application folder: the standard accounts and a register of
// `experts` with long résumés (pages enough to damage one in the middle),
// in a database named `name`; a folder elsewhere for backups.
struct Office {
    TestApp app;
    QTemporaryDir elsewhere;
    QString database;

    explicit Office(const QString& name = QStringLiteral("ProSys.mdb"), int experts = 300) {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        for (int i = 0; i < experts; ++i)
            b->addExpert(QStringLiteral("专家%1").arg(i), {{"Resume", QString(100, QChar(u'历'))}});
        b->finish();
        database = app.paths.file(name);
        if (name != data::AppPaths::databaseName())
            QFile::rename(app.paths.database(), database);
    }

    QString copy() const { return elsewhere.filePath(S("备份.mdb")); }

    // Changes the database as `state` names: "sound" leaves it as it is.
    void spoil(const QString& state) const {
        if (state == QLatin1String("damaged"))
            damageMiddlePage(database);
        else if (state == QLatin1String("missing"))
            QFile::remove(database);
        else if (state == QLatin1String("older"))
            version_fixture::setFileVersion(database, QString());
        else if (state == QLatin1String("no table"))
            data::Database(database, data::databaseKey()).exec(QStringLiteral("DROP TABLE login_pwd"));
        else if (state == QLatin1String("writes fail"))
            failWritesTo(data::AppPaths::ofDatabase(database), QStringLiteral("expert_msg"));
    }

    // {db}, {copy} and {three} (an import sheet of three experts) in
    // arguments; {db}, {copy} and {version} (the newest) in expected texts.
    QStringList arguments(QStringList list) const {
        for (QString& a : list)
            a.replace(QStringLiteral("{db}"), database)
                .replace(QStringLiteral("{copy}"), copy())
                .replace(QStringLiteral("{three}"), fixture(QStringLiteral("three.xlsx")));
        return list;
    }
    QStringList texts(QStringList list) const {
        for (QString& t : list)
            t.replace(QStringLiteral("{db}"), transfer::shownPath(database))
                .replace(QStringLiteral("{copy}"), transfer::shownPath(copy()))
                .replace(QStringLiteral("{version}"), QString::number(data::newestVersion()));
        return list;
    }

    QStringList filesBeside() const { return QDir(app.folder()).entryList(QDir::Files | QDir::Hidden); }
};

} // namespace

class TestAdmin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void usage_data();
    void usage();
    void check_data();
    void check();
    void backup_data();
    void backup();
    void restore_data();
    void restore();
    void importRegister_data();
    void importRegister();
};

void TestAdmin::usage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    const QString usage = S("用法：quorva-admin <命令> [选项]");
    QTest::newRow("--help lists every command")
        << QStringList{"--help"} << 0
        << QStringList{usage, "quorva-admin check --db FILE", "quorva-admin backup --db FILE --to COPY",
                       "quorva-admin restore --db FILE --from COPY",
                       "quorva-admin import --db FILE --sheet BOOK [--yes] [--operator NAME]"};
    QTest::newRow("a command's --help")
        << QStringList{"import", "--help"} << 0
        << QStringList{S("用法：quorva-admin import --db FILE --sheet BOOK [--yes] [--operator NAME]"),
                       "--operator NAME"};
    QTest::newRow("no command") << QStringList{} << 2 << QStringList{S("缺少命令。"), usage};
    QTest::newRow("a wrong command") << QStringList{"verify", "--db", "{db}"} << 2
                                     << QStringList{S("没有命令“verify”。"), usage};
    QTest::newRow("an option missing") << QStringList{"backup", "--db", "{db}"} << 2
                                       << QStringList{S("缺少选项 --to COPY。"), S("用法：quorva-admin backup")};
    QTest::newRow("an option without its value")
        << QStringList{"check", "--db"} << 2 << QStringList{S("选项 --db 后面缺少 FILE。")};
    QTest::newRow("an option the command does not have")
        << QStringList{"check", "--db", "{db}", "--yes"} << 2 << QStringList{S("命令 check 没有选项“yes”。")};
    QTest::newRow("a switch given a value") << QStringList{"import", "--db", "{db}", "--sheet", "{three}", "--yes=no"}
                                            << 2 << QStringList{S("选项 --yes 后面不带值。")};
    QTest::newRow("an argument too many")
        << QStringList{"check", "--db", "{db}", "{db}"} << 2 << QStringList{S("多余的参数：{db}")};
}

// Usage mistakes exit 2 before anything is opened.
void TestAdmin::usage() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    Office office(QStringLiteral("ProSys.mdb"), 3);
    const QByteArray before = fileBytes(office.database);
    const Run run = admin(office.arguments(arguments));
    expectRun(run, exitCode, office.texts(said));
    QCOMPARE(fileBytes(office.database), before);
    QCOMPARE(office.filesBeside(), QStringList{"ProSys.mdb"});
}

void TestAdmin::check_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("key"); // QUORVA_DB_KEY; empty for the default
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("sound") << "sound" << QString() << 0
                           << QStringList{S("专家数据库：{db}"),        S("版本：{version}"),
                                          S("login_pwd 3 行"),          S("expert_msg 300 行"),
                                          S("resource_province 31 行"), S("检查完毕：专家数据库完好。")};
    QTest::newRow("older, to be brought up to date")
        << "older" << QString() << 0
        << QStringList{S("版本：1（程序下次打开它时升级到版本 {version}）"), S("expert_msg 300 行")};
    QTest::newRow("a damaged page") << "damaged" << QString() << 1
                                    << QStringList{S("文件“ProSys.mdb”已损坏（"), S("），不能使用。")};
    QTest::newRow("a table missing") << "no table" << QString() << 1
                                     << QStringList{
                                            S("文件“ProSys.mdb”不是本系统的专家数据库（缺少数据表 login_pwd）。")};
    QTest::newRow("no such file") << "missing" << QString() << 1 << QStringList{S("数据库文件“ProSys.mdb”不存在！")};
    QTest::newRow("another key") << "sound"
                                 << "654321" << 1
                                 << QStringList{
                                        S("数据库文件“ProSys.mdb”无法打开：密码不正确，或者它不是本系统的数据库。")};
}

// The check reads the file and never changes it, an older one included.
void TestAdmin::check() {
    QFETCH(QString, state);
    QFETCH(QString, key);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    Office office;
    office.spoil(state);
    const QByteArray before = fileBytes(office.database);
    QList<QPair<QString, QString>> settings;
    if (!key.isEmpty())
        settings.append({QStringLiteral("QUORVA_DB_KEY"), key});
    const Run run = admin({"check", "--db", office.database}, settings);
    expectRun(run, exitCode, office.texts(said));
    if (exitCode != 0)
        QCOMPARE(run.out, QString());
    QCOMPARE(fileBytes(office.database), before);
}

void TestAdmin::backup_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("name"); // of the database
    QTest::addColumn<QString>("target"); // "{copy}" or "{db}"
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("taken") << "sound"
                           << "ProSys.mdb"
                           << "{copy}" << 0 << QStringList{S("专家数据库备份成功！\n已备份到：{copy}")};
    QTest::newRow("taken of a database of another name")
        << "sound" << S("办公室专家库.mdb") << "{copy}" << 0 << QStringList{S("已备份到：{copy}")};
    QTest::newRow("of a damaged database")
        << "damaged"
        << "ProSys.mdb"
        << "{copy}" << 1 << QStringList{S("Error: 文件“"), S("已损坏（"), S("），不能使用。 请先关闭专家数据库。")};
    QTest::newRow("onto the database itself")
        << "sound"
        << "ProSys.mdb"
        << "{db}" << 1 << QStringList{S("不能把专家数据库备份到它自己，请换一个文件名或文件夹。")};
    QTest::newRow("no database") << "missing" << S("办公室专家库.mdb") << "{copy}" << 1
                                 << QStringList{S("专家数据库“办公室专家库.mdb”不存在！")};
}

// A backup is a copy that the check passes; a refused one leaves no copy.
void TestAdmin::backup() {
    QFETCH(QString, state);
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    Office office(name);
    office.spoil(state);
    const QByteArray before = fileBytes(office.database);
    const Run run = admin(office.arguments({"backup", "--db", "{db}", "--to", target}));
    expectRun(run, exitCode, office.texts(said));
    QCOMPARE(fileBytes(office.database), before);
    if (exitCode != 0) {
        QCOMPARE(QDir(office.elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QCOMPARE(fileBytes(office.copy()), before);
    expectRun(admin({"check", "--db", office.copy()}), 0, {S("expert_msg 300 行"), S("检查完毕：专家数据库完好。")});
}

void TestAdmin::restore_data() {
    QTest::addColumn<QString>("chosen"); // "another" database, a "damaged" copy, the database "itself"
    QTest::addColumn<QString>("state"); // of the database
    QTest::addColumn<QString>("name"); // of the database
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::newRow("another database") << "another"
                                      << "sound"
                                      << "ProSys.mdb" << 0
                                      << QStringList{S("更新专家库处理完成！\n原来的专家库已保存为：")};
    QTest::newRow("over a damaged database")
        << "another"
        << "damaged" << S("办公室专家库.mdb") << 0 << QStringList{S("更新专家库处理完成！\n原来的专家库已保存为：")};
    QTest::newRow("a damaged copy") << "damaged"
                                    << "sound"
                                    << "ProSys.mdb" << 1
                                    << QStringList{S("所选的文件不能用来更新专家库：\n文件“备份.mdb”已损坏（"),
                                                   S("），不能使用。\n现在的专家库没有改变。")};
    QTest::newRow("the database itself") << "itself"
                                         << "sound" << S("办公室专家库.mdb") << 1
                                         << QStringList{
                                                S("所选的文件就是现在使用的专家库“办公室专家库.mdb”，无需更新。")};
    QTest::newRow("no database") << "another"
                                 << "missing"
                                 << "ProSys.mdb" << 1 << QStringList{S("当前专家数据库“ProSys.mdb”不存在！")};
}

// The replacement takes a checked copy and keeps the old file beside it; a
// refused one changes neither file and leaves nothing beside them.
void TestAdmin::restore() {
    QFETCH(QString, chosen);
    QFETCH(QString, state);
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    Office office(name);
    QString path = office.copy();
    if (chosen == QLatin1String("another")) {
        sample::Builder b(path);
        b.addExpert(S("别的专家"));
        b.finish();
    } else if (chosen == QLatin1String("damaged")) {
        QVERIFY(QFile::copy(office.database, path));
        damageMiddlePage(path);
    } else {
        path = office.database;
    }
    office.spoil(state);
    const QByteArray before = fileBytes(office.database);
    const QByteArray chosenBefore = fileBytes(path);
    const QStringList filesBefore = office.filesBeside();

    const Run run = admin({"restore", "--db", office.database, "--from", path});
    expectRun(run, exitCode, office.texts(said));
    QCOMPARE(fileBytes(path), chosenBefore);
    if (exitCode != 0) {
        QCOMPARE(fileBytes(office.database), before);
        QCOMPARE(office.filesBeside(), filesBefore);
        return;
    }
    QCOMPARE(fileBytes(office.database), chosenBefore);
    const QStringList kept = QDir(office.app.folder()).entryList({S("ProSys_更新前备份_*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(fileBytes(office.app.paths.file(kept.first())), before);
    QVERIFY2(run.out.contains(transfer::shownPath(office.app.paths.file(kept.first()))), qPrintable(run.out));
}

void TestAdmin::importRegister_data() {
    QTest::addColumn<QString>("state"); // of the database
    QTest::addColumn<QString>("name"); // of the database
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QString>("creator"); // of the imported experts; empty: the file is byte-identical

    const QStringList summary{S("专家数据导入表中有 3 位专家。"),
                              S("上传后，现在专家库中的 300 位专家将全部被它们代替。")};
    const QString kept = S("原有的专家数据没有改变。");
    QTest::newRow("the summary alone") << "sound"
                                       << "ProSys.mdb"
                                       << "three.xlsx" << QStringList{} << 0
                                       << summary + QStringList{S("没有给出 --yes：专家库没有改变。")} << QString();
    QTest::newRow("the summary of an older file, left as it is")
        << "older"
        << "ProSys.mdb"
        << "three.xlsx" << QStringList{} << 0 << summary << QString();
    QTest::newRow("imported") << "sound" << S("办公室专家库.mdb") << "three.xlsx"
                              << QStringList{"--yes", "--operator", S("王主任")} << 0
                              << summary + QStringList{S("上传初始专家数据处理完成！")} << S("王主任");
    QTest::newRow("imported by the login name") << "sound"
                                                << "ProSys.mdb"
                                                << "three.ods" << QStringList{"--yes"} << 0 << summary << kLoginName;
    QTest::newRow("a bad code")
        << "sound"
        << "ProSys.mdb"
        << "badcode.xlsx" << QStringList{"--yes"} << 1
        << QStringList{S("上传初始专家数据操作失败.\n专家数据导入表第 3 行 K 列（职称）的内容“高级工程师”"
                         "不是以两位数字代码开头的，请从该列的下拉列表中选择。\n")
                       + kept}
        << QString();
    QTest::newRow("no expert in the sheet")
        << "sound"
        << "ProSys.mdb"
        << "empty.xlsx" << QStringList{"--yes"} << 1 << QStringList{S("专家数据导入表为空。")} << QString();
    QTest::newRow("into a damaged database")
        << "damaged"
        << "ProSys.mdb"
        << "three.xlsx" << QStringList{"--yes"} << 1 << QStringList{S("文件“ProSys.mdb”已损坏（")} << QString();
    QTest::newRow("the database refuses the writes")
        << "writes fail"
        << "ProSys.mdb"
        << "three.xlsx" << QStringList{"--yes"} << 1
        << summary + QStringList{S("上传初始专家数据操作失败.\n数据库读写失败。\nwrite refused\n") + kept} << QString();
}

// Without --yes the import only tells what it would do; with it the register
// is replaced, or, refused, stays as it was.
void TestAdmin::importRegister() {
    QFETCH(QString, state);
    QFETCH(QString, name);
    QFETCH(QString, sheet);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QFETCH(QString, creator);
    Office office(name);
    office.spoil(state);
    const QByteArray before = fileBytes(office.database);

    const Run run = admin(QStringList{"import", "--db", office.database, "--sheet", fixture(sheet)} + options,
                          {{QStringLiteral("USER"), kLoginName}, {QStringLiteral("USERNAME"), QString()}});
    expectRun(run, exitCode, office.texts(said));
    if (creator.isEmpty()) {
        QCOMPARE(fileBytes(office.database), before);
        QCOMPARE(office.filesBeside(), QStringList{name});
        return;
    }
    data::DataStore fresh(data::AppPaths::ofDatabase(office.database));
    fresh.LoadAll();
    QCOMPARE(fresh.expertMsg.count(), 3);
    QCOMPARE(fresh.expertMsg.row(0).value(1), S("张伟"));
    QCOMPARE(fresh.expertMsg.row(2).value(1), S("王强"));
    for (qsizetype r = 0; r < 3; ++r)
        QCOMPARE(fresh.expertMsg.row(r).value(29), creator);
    // Only the register changed.
    QCOMPARE(fresh.loginPwd.count(), 3);
}

QTEST_MAIN(TestAdmin)
#include "test_admin.moc"
