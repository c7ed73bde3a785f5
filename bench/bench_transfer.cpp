// The expert import of a 10,000-row sheet: reading the workbook into import
// rows, and replacing a register of 2,000 experts by them in one piece of
// work. Target: under 2 s for both together. Prints the best of three runs.
#include "../tests/transfer/LargeSheet.h"
#include "TestApp.h"
#include "transfer/rules/TransferImport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr qsizetype kRows = 10000;

    // The builder is scoped so that its register of 2,000 experts is finished before DataStore
    // opens the same paths.
    TestApp test;
    {
        auto b = test.builder();
        TestApp::addStandardUsers(*b);
        for (int i = 1; i <= 2000; ++i)
            b->addExpert(QStringLiteral("旧专家%1").arg(i));
        b->finish();
    }
    const QString sheet = test.paths.file(QStringLiteral("large.xlsx"));
    if (!transfer_fixtures::writeLargeSheet(sheet, kRows, rules::transfer::importHeadings())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(sheet));
        return 1;
    }
    data::DataStore store(test.paths);
    // The stamp is made once, outside the timed loop, and every run uses it.
    const rules::transfer::ImportStamp stamp = rules::transfer::importStamp(QStringLiteral("管理员甲"));

    // -1 marks a figure with no run yet; best() takes the first value as it is, then keeps the
    // smaller one.
    qint64 bestRead = -1, bestWrite = -1, bestTotal = -1;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        const rules::transfer::ImportRows rows = rules::transfer::readImportSheet(sheet, stamp);
        const qint64 read = t.elapsed();
        // A failed read, or a row count other than 10,000, ends the bench with exit code 1 before
        // anything is written.
        if (!rows.ok() || qsizetype(rows.records.size()) != kRows) {
            std::fprintf(stderr, "import failed: %s (%zu rows)\n", qPrintable(rows.error), rows.records.size());
            return 1;
        }
        rules::transfer::replaceRegister(store, rows.records);
        const qint64 total = t.elapsed();
        auto best = [](qint64& b, qint64 v) { b = b < 0 ? v : std::min(b, v); };
        best(bestRead, read);
        // Each best is kept separately, so the printed read and write can come from different runs
        // and need not add up to the total. Runs of read 300/total 1,500 and read 320/total 1,450
        // print 300 + 1,130 = 1,450.
        best(bestWrite, total - read);
        best(bestTotal, total);
    }
    // Catching up on the expert table first makes count() report what the last run wrote.
    store.catchUp({data::tables::expertMsg.name});
    std::printf("bench_transfer: import of a %lld-row sheet (xlsx, 24 columns): read %lld ms + write %lld ms = "
                "%lld ms (best of 3; target < 2000 ms); register now %lld experts\n",
                static_cast<long long>(kRows), static_cast<long long>(bestRead), static_cast<long long>(bestWrite),
                static_cast<long long>(bestTotal), static_cast<long long>(store.expertMsg.count()));
    return bestTotal < 2000 ? 0 : 1;
}
