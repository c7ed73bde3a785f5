// The test harness itself: a test that loses a control, or meets a dialog it
// did not script, must fail. Each case runs one inner test in a child process
// (this program with --inner <test>) and reads its verdict and output.
#include "TestApp.h"
#include "shell/FrmLogin.h"

#include <QApplication>
#include <QProcess>
#include <QTest>

using namespace shell;

namespace {

// A login screen over a database with the standard accounts.
struct Login {
    Login() {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        b->finish();
        app.start(QString());
        screen = std::make_unique<FrmLogin>(app.session());
        screen->activate();
    }
    void tryWrongPassword() {
        typeInto(screen.get(), "Text1", "admin");
        typeInto(screen.get(), "Text2", "wrong");
        clickNamed(screen.get(), "cmdOK");
    }
    TestApp app;
    std::unique_ptr<FrmLogin> screen;
};

} // namespace

// The tests the harness must judge; run one at a time by the outer test.
class InnerTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renamedControl() {
        Login l;
        l.screen->findChild<QWidget*>(QStringLiteral("cmdOK"))->setObjectName(QStringLiteral("cmdOKRenamed"));
        l.tryWrongPassword();
        QCOMPARE(l.app.prompter.lastText(), QStringLiteral("never reached"));
    }
    void removedControl() {
        Login l;
        delete l.screen->findChild<QWidget*>(QStringLiteral("Text2"));
        l.tryWrongPassword();
    }
    void restoredControl() {
        Login l;
        QWidget* ok = l.screen->findChild<QWidget*>(QStringLiteral("cmdOK"));
        ok->setObjectName(QStringLiteral("cmdOKRenamed"));
        ok->setObjectName(QStringLiteral("cmdOK"));
        l.tryWrongPassword();
        QCOMPARE(l.app.prompter.lastIcon(), Prompter::Icon::Critical);
    }
    void uncheckedMessage() {
        Login l;
        l.tryWrongPassword(); // the refusal is shown, and the test never looks at it
    }
    void earlierMessageUnchecked() {
        Login l;
        l.tryWrongPassword();
        l.tryWrongPassword();
        QCOMPARE(l.app.prompter.lastIcon(), Prompter::Icon::Critical); // sees only the second
    }
    void unansweredQuestion() {
        Login l;
        QVERIFY(!l.app.prompter.ask(QStringLiteral("您确定删除吗？")));
    }
    void answerNoDialogTook() {
        Login l;
        l.app.prompter.yes();
    }
    void uncheckedBeforeClear() {
        Login l;
        l.tryWrongPassword();
        l.app.prompter.clear();
        QVERIFY(l.app.prompter.shown.isEmpty());
    }
    void everythingScripted() {
        Login l;
        l.tryWrongPassword();
        l.tryWrongPassword();
        QCOMPARE(l.app.prompter.shown.size(), 2);
        l.app.prompter.yes();
        QVERIFY(l.app.prompter.ask(QStringLiteral("您确定删除吗？")));
    }
};

class TestHarness : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verdicts_data();
    void verdicts();
};

void TestHarness::verdicts_data() {
    QTest::addColumn<QString>("inner");
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("said");
    QTest::newRow("renamed control") << "renamedControl" << false << "no control named cmdOK";
    QTest::newRow("removed control") << "removedControl" << false << "no control named Text2";
    QTest::newRow("control restored") << "restoredControl" << true << "";
    QTest::newRow("message never looked at") << "uncheckedMessage" << false << "unchecked message";
    QTest::newRow("earlier message never looked at")
        << "earlierMessageUnchecked" << false << "unchecked message";
    QTest::newRow("question without an answer") << "unansweredQuestion" << false << "unscripted question";
    QTest::newRow("answer no dialog took") << "answerNoDialogTook" << false << "taken by no dialog";
    QTest::newRow("unchecked message cleared") << "uncheckedBeforeClear" << false << "unchecked message";
    QTest::newRow("every dialog scripted") << "everythingScripted" << true << "";
}

void TestHarness::verdicts() {
    QFETCH(QString, inner);
    QFETCH(bool, passes);
    QFETCH(QString, said);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--inner"), inner});
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    QVERIFY2(passed == passes, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("PASS   : InnerTests::%1()").arg(inner)) == passes, qPrintable(output));
    QVERIFY2(output.contains(said), qPrintable(output));
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--inner")) {
        InnerTests inner;
        return QTest::qExec(&inner, {args.at(0), args.at(2)});
    }
    TestHarness outer;
    return QTest::qExec(&outer, args);
}

#include "test_harness.moc"
