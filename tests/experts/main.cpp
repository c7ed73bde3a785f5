// The expert screens' tests: one program, three suites.
#include <QApplication>
#include <QTest>

// Each run function is defined in its own suite file; each returns the result of QTest::qExec for
// that suite.
int runEditorTests(int argc, char** argv);
int runListTests(int argc, char** argv);
int runSearchTests(int argc, char** argv);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // All three suites run even if an earlier one fails, and the exit code is the sum of their
    // results.
    int failed = 0;
    failed += runEditorTests(argc, argv);
    failed += runListTests(argc, argv);
    failed += runSearchTests(argc, argv);
    return failed;
}
