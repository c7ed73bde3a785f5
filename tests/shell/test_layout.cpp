// The maps of the source folders (src/<folder>/README.md) against the code:
// every file a map names is there; every header of a screens or rules folder
// is named in its map; every object name in a screens table is the name of a
// real screen or window (opened through the screen host when the host opens
// it, else set by the class's own source); every menu caption is the
// navigation entry that opens that screen, and every navigation entry is in
// a table with its caption.
#include "TestApp.h"
#include "draws/screens/DrawsScreens.h"
#include "experts/screens/ExpertsScreens.h"
#include "org/screens/OrgScreens.h"
#include "projects/screens/ProjectsScreens.h"
#include "reports/screens/ReportsScreens.h"
#include "shell/Navigation.h"
#include "shell/PlaceholderScreen.h"
#include "stats/screens/StatsScreens.h"
#include "transfer/screens/TransferScreens.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <optional>
#include <vector>

namespace {

const QString kNoMenu = QStringLiteral("—");

// The source root: the first folder above the tests' folder that holds src/.
QString sourceRoot() {
    QDir dir(qEnvironmentVariable("QUORVA_TEST_DATA"));
    while (!QFileInfo::exists(dir.filePath(QStringLiteral("src/CMakeLists.txt"))))
        if (!dir.cdUp())
            return {};
    return dir.absolutePath();
}

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct ScreenRow {
    QString objectName;
    QString caption;
    QString file; // as written, relative to the map's folder
};

// One map: its screens table and the files its Helpers, Rules and Tests
// lists name (the first `quoted` path of each item).
struct Map {
    QString folder; // under src/
    QString dir; // absolute
    bool hasTable = false;
    bool hasRules = false;
    std::vector<ScreenRow> screens;
    QStringList helpers, rules, tests;

    // A named path: from the source root when it starts with src/ or tests/,
    // else from the map's folder.
    QString resolve(const QString& named) const {
        if (named.startsWith(QLatin1String("src/")) || named.startsWith(QLatin1String("tests/")))
            return QDir(sourceRoot()).absoluteFilePath(named);
        return QDir(dir).absoluteFilePath(named);
    }
};

QString unquoted(QString cell) { return cell.remove(QLatin1Char('`')).trimmed(); }

Map readMap(const QString& folder) {
    Map map;
    map.folder = folder;
    map.dir = sourceRoot() + QStringLiteral("/src/") + folder;
    static const QRegularExpression header(
        QStringLiteral(R"(^\|\s*Object name\s*\|\s*Menu caption\s*\|\s*What it is for\s*\|\s*File\s*\|$)"));
    static const QRegularExpression quoted(QStringLiteral("`([^`]+)`"));
    enum class Section { Other, Table, Helpers, Rules, Tests } section = Section::Other;
    for (const QString& raw : readText(map.dir + QStringLiteral("/README.md")).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('#'))) {
            const QString title = QString(line).remove(QLatin1Char('#')).trimmed();
            section = title.startsWith(QLatin1String("Helpers")) ? Section::Helpers
                      : title.startsWith(QLatin1String("Rules")) ? Section::Rules
                      : title.startsWith(QLatin1String("Tests")) ? Section::Tests
                                                                 : Section::Other;
            map.hasRules = map.hasRules || section == Section::Rules;
            continue;
        }
        if (header.match(line).hasMatch()) {
            map.hasTable = true;
            section = Section::Table;
            continue;
        }
        if (section == Section::Table) {
            if (!line.startsWith(QLatin1Char('|'))) {
                section = Section::Other;
                continue;
            }
            QStringList cells = line.split(QLatin1Char('|'));
            cells = cells.mid(1, cells.size() - 2);
            if (cells.size() == 4 && !cells.first().trimmed().startsWith(QLatin1Char('-')))
                map.screens.push_back({unquoted(cells[0]), unquoted(cells[1]), unquoted(cells[3])});
            continue;
        }
        if (!line.startsWith(QLatin1String("- ")))
            continue;
        const QString named = quoted.match(line).captured(1);
        if (named.isEmpty())
            continue;
        if (section == Section::Helpers)
            map.helpers << named;
        else if (section == Section::Rules)
            map.rules << named;
        else if (section == Section::Tests)
            map.tests << named;
    }
    return map;
}

// Every folder of src/ with its map (empty when it has none).
const std::vector<Map>& maps() {
    static const std::vector<Map> all = [] {
        std::vector<Map> out;
        const QDir src(sourceRoot() + QStringLiteral("/src"));
        for (const QString& folder : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            out.push_back(readMap(folder));
        return out;
    }();
    return all;
}

// A folder whose headers a map must all name: `sub` when there is one, else
// the map's own folder when the map has that list (the shell's windows, the
// shared rules).
QString coveredFolder(const Map& map, const QString& sub, bool listed) {
    if (QFileInfo(map.dir + QLatin1Char('/') + sub).isDir())
        return map.dir + QLatin1Char('/') + sub;
    return listed ? map.dir : QString();
}

// The program as the tests run it, with every area's screens known to the host.
struct Program {
    TestApp app;
    Program() {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        b->finish();
        app.start(QStringLiteral("0001"));
        org::registerOrgScreens(app.host());
        experts::registerExpertsScreens(app.host());
        draws::registerDrawsScreens(app.host());
        projects::registerProjectsScreens(app.host());
        reports::registerReportsScreens(app.host());
        transfer::registerTransferScreens(app.host());
        stats::registerStatsScreens(app.host());
    }
};

struct Opened {
    QString className; // without its namespace
    QString objectName;
};

QString plainClassName(const QObject* o) {
    return QString::fromLatin1(o->metaObject()->className()).section(QStringLiteral("::"), -1);
}

// What the host opens under `name`: a screen, or else a modal dialog (closed
// at once); nothing when it has neither under that name.
std::optional<Opened> openThroughHost(TestApp& app, const QString& name) {
    shell::Screen* screen = app.host().open(name);
    if (!qobject_cast<shell::PlaceholderScreen*>(screen))
        return Opened{plainClassName(screen), screen->objectName()};
    std::optional<Opened> dialog;
    // Looks until the dialog is up (its own event loop runs the timer).
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            watch.stop();
            dialog = Opened{plainClassName(d), d->objectName()};
            d->reject();
        }
    });
    watch.start(10);
    app.host().runDialog(name, app.host().stack());
    return dialog;
}

// Whether the class's source gives its window `name`: setObjectName, or the
// name handed to the screen base.
bool sourceSetsName(const QString& source, const QString& name) {
    const QRegularExpression sets(QStringLiteral(R"((setObjectName\(|Screen\(\s*\w+\s*,\s*)QStringLiteral\("%1"\))")
                                      .arg(QRegularExpression::escape(name)));
    return sets.match(source).hasMatch();
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void namedFilesExist_data();
    void namedFilesExist();
    void headersNamed_data();
    void headersNamed();
    void objectNamesReal_data();
    void objectNamesReal();
    void menuCaptionsOpenTheirScreens_data();
    void menuCaptionsOpenTheirScreens();
    void navigationEntriesMapped_data();
    void navigationEntriesMapped();
};

void TestLayout::initTestCase() {
    QVERIFY2(!sourceRoot().isEmpty(), "no src/ above QUORVA_TEST_DATA");
    int tables = 0;
    for (const Map& m : maps())
        tables += m.hasTable ? 1 : 0;
    QVERIFY2(tables > 0, "no map under src/ has a screens table");
}

void TestLayout::namedFilesExist_data() {
    QTest::addColumn<QString>("path");
    for (const Map& m : maps()) {
        QStringList named;
        for (const ScreenRow& r : m.screens)
            named << r.file;
        named << m.helpers << m.rules << m.tests;
        for (const QString& n : named)
            QTest::newRow(qPrintable(m.folder + QStringLiteral(": ") + n)) << m.resolve(n);
    }
}

void TestLayout::namedFilesExist() {
    QFETCH(QString, path);
    QVERIFY2(QFileInfo::exists(path), qPrintable(path + QStringLiteral(" is not there")));
}

// A header added to a screens or rules folder without a line in its map
// fails here, and so does a folder with such headers but no map.
void TestLayout::headersNamed_data() {
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("named");
    for (const Map& m : maps()) {
        QStringList screens, rules;
        for (const ScreenRow& r : m.screens)
            screens << m.resolve(r.file);
        for (const QString& h : m.helpers)
            screens << m.resolve(h);
        for (const QString& h : m.rules)
            rules << m.resolve(h);
        const std::pair<QString, QStringList> lists[] = {
            {coveredFolder(m, QStringLiteral("screens"), m.hasTable), screens},
            {coveredFolder(m, QStringLiteral("rules"), m.hasRules), rules},
        };
        for (const auto& [folder, named] : lists) {
            if (folder.isEmpty())
                continue;
            for (const QFileInfo& h : QDir(folder).entryInfoList({QStringLiteral("*.h")}, QDir::Files, QDir::Name))
                QTest::newRow(qPrintable(QDir(sourceRoot()).relativeFilePath(h.absoluteFilePath())))
                    << h.absoluteFilePath() << named;
        }
    }
}

void TestLayout::headersNamed() {
    QFETCH(QString, header);
    QFETCH(QStringList, named);
    QVERIFY2(named.contains(header), qPrintable(QDir(sourceRoot()).relativeFilePath(header)
                                                + QStringLiteral(" is named in no table or list of its README.md")));
}

void TestLayout::objectNamesReal_data() {
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("header");
    for (const Map& m : maps())
        for (const ScreenRow& r : m.screens)
            QTest::newRow(qPrintable(m.folder + QStringLiteral(": ") + r.objectName))
                << r.objectName << m.resolve(r.file);
}

void TestLayout::objectNamesReal() {
    QFETCH(QString, objectName);
    QFETCH(QString, header);
    Program program;
    const std::optional<Opened> opened = openThroughHost(program.app, objectName);
    // What a screen says on opening over an empty register, or the host's
    // "此功能尚未提供。" for a name it has nothing under, is not this test's.
    (void)program.app.prompter.shown.size();
    if (opened) {
        QCOMPARE(opened->objectName, objectName);
        // The class of the screen is the one the table's file declares.
        const QRegularExpression declares(QStringLiteral(R"(\bclass %1\b)").arg(opened->className));
        QVERIFY2(declares.match(readText(header)).hasMatch(),
                 qPrintable(QStringLiteral("the host opens %1 as %2, not declared in %3")
                                .arg(objectName, opened->className, QFileInfo(header).fileName())));
        return;
    }
    // A window the host does not open (a window of the shell, or one a
    // screen opens for a project): its own source names it.
    const QString source =
        QFileInfo(header).path() + QLatin1Char('/') + QFileInfo(header).completeBaseName() + QStringLiteral(".cpp");
    QVERIFY2(sourceSetsName(readText(source), objectName),
             qPrintable(QStringLiteral("the host opens nothing named %1, and %2 does not give it that name")
                            .arg(objectName, QFileInfo(source).fileName())));
}

void TestLayout::menuCaptionsOpenTheirScreens_data() {
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    for (const Map& m : maps())
        for (const ScreenRow& r : m.screens)
            if (r.caption != kNoMenu)
                QTest::newRow(qPrintable(m.folder + QStringLiteral(": ") + r.caption)) << r.objectName << r.caption;
}

void TestLayout::menuCaptionsOpenTheirScreens() {
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    QStringList opens;
    for (const shell::NavEntry& e : shell::navEntries())
        if (e.text == caption)
            opens << (e.screen.isEmpty() ? QStringLiteral("(a heading)") : e.screen);
    QVERIFY2(!opens.isEmpty(), qPrintable(QStringLiteral("the navigation has no entry %1").arg(caption)));
    QVERIFY2(opens.contains(objectName), qPrintable(QStringLiteral("the navigation entry %1 opens %2, not %3")
                                                        .arg(caption, opens.join(QStringLiteral(", ")), objectName)));
}

// A navigation entry added without a row in a screens table fails here.
void TestLayout::navigationEntriesMapped_data() {
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("caption");
    for (const shell::NavEntry& e : shell::navEntries())
        if (!e.screen.isEmpty())
            QTest::newRow(qPrintable(e.text + QStringLiteral(" -> ") + e.screen)) << e.screen << e.text;
}

void TestLayout::navigationEntriesMapped() {
    QFETCH(QString, objectName);
    QFETCH(QString, caption);
    for (const Map& m : maps())
        for (const ScreenRow& r : m.screens)
            if (r.objectName == objectName && r.caption == caption)
                return;
    QFAIL(qPrintable(QStringLiteral("no screens table has %1 with the menu caption %2").arg(objectName, caption)));
}

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
