// The expert list filter and the advanced search over 100,000 experts: the
// bare filter over the cache, and the whole click (filter, working list,
// first page drawn). Each must stay under 30 ms a search.
#include "TestApp.h"
#include "experts/screens/ExpertsScreens.h"
#include "lists/PagedList.h"
#include "experts/rules/ExpertQuery.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Size of the register written into the sample; every figure below is measured over this many
// experts.
constexpr qsizetype kExperts = 100000;
// With 15 runs the median printed by measure is ms[7], the eighth fastest of the sorted timings.
constexpr int kRuns = 15;
// The limit is checked against the worst run, not the median, so one slow run is enough to fail a
// search.
constexpr double kLimitMs = 30.0;
// Counts the searches whose worst run reached the limit; main turns it into the exit code.
int failures = 0;

// Median and worst of kRuns runs, in milliseconds.
void measure(const char* what, const std::function<qsizetype()>& run) {
    std::vector<double> ms;
    // Holds the count returned by the last run; every run of the same search is expected to return
    // the same count.
    qsizetype found = 0;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        found = run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    // The comparison is strict, so a worst run of exactly 30.0 ms counts as a failure.
    const bool ok = ms.back() < kLimitMs;
    if (!ok)
        ++failures;
    std::printf("%-52s %7lld found  median %6.2f ms  worst %6.2f ms  %s\n", what, static_cast<long long>(found), median,
                ms.back(), ok ? "ok" : "OVER 30 ms");
}

// Builds a full criteria list with CriterionCount entries, all empty except the star entry, then
// applies the given pairs; a key given twice keeps its last value.
QStringList criteria(std::initializer_list<std::pair<int, const char*>> set) {
    QStringList c;
    for (int k = 0; k < rules::experts::CriterionCount; ++k)
        c << QString();
    // The star criterion is never empty: it holds "0" unless the given pairs set it, so
    // criteria({}) still carries a star value.
    c[rules::experts::CStar] = QStringLiteral("0");
    for (const auto& [k, v] : set)
        c[k] = QString::fromUtf8(v);
    return c;
}

} // namespace

int main(int argc, char** argv) {
    // Keeps any platform the caller chose and falls back to offscreen, so the widgets can be
    // created without a display; it must be set before QApplication is constructed.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication qapp(argc, argv);

    TestApp app;
    QElapsedTimer build;
    build.start();
    sample::Options options;
    options.experts = kExperts;
    options.projects = 50;
    sample::writeSample(app.paths.database(), options);
    std::printf("sample of %lld experts written in %.1f s\n", static_cast<long long>(kExperts),
                build.elapsed() / 1000.0);
    // The timer restarts here so the second figure covers only start-up and screen registration,
    // not the sample write.
    build.restart();
    app.start(QStringLiteral("0001"));
    // The screens must be registered before host().open can open frmExpertList and frmSearchExpert
    // further down.
    experts::registerExpertsScreens(app.host());
    std::printf("caches loaded in %.2f s\n\n", build.elapsed() / 1000.0);
    using namespace rules::experts;
    QElapsedTimer indexing;
    indexing.start();
    // The index is built once from the loaded cache and shared by every filter and search measure,
    // so its cost is printed separately and kept out of their timings.
    const ExpertIndex index(app.store().expertMsg);
    std::printf("index of the register built in %.1f ms (once per snapshot, when a list comes to the front)\n\n",
                double(indexing.nsecsElapsed()) / 1e6);

    std::printf("Expert list filter (row numbers over the cache):\n");
    measure("  all experts", [&] { return qsizetype(filterExperts(index, {}, allItem()).size()); });
    measure("  status 停用", [&] { return qsizetype(filterExperts(index, {}, QStringLiteral("停用")).size()); });
    measure("  name contains 张",
            [&] { return qsizetype(filterExperts(index, QStringLiteral("张"), allItem()).size()); });
    measure("  name 王? and 启用",
            [&] { return qsizetype(filterExperts(index, QStringLiteral("王?"), QStringLiteral("启用")).size()); });
    measure("  name [!张王]强 (no match in most rows)",
            [&] { return qsizetype(filterExperts(index, QStringLiteral("[!张王]强"), allItem()).size()); });

    std::printf("\nAdvanced search (row numbers over the cache):\n");
    const std::vector<std::pair<const char*, QStringList>> searches{
        {"  no criterion (every expert)", criteria({})},
        {"  name 李", criteria({{CName, "李"}})},
        {"  name 张*强", criteria({{CName, "张*强"}})},
        {"  四星及以上 + 启用 + 女", criteria({{CStar, "3"}, {CStatus, "启用"}, {CSex, "女"}})},
        {"  area 03 + province 14 + title 02", criteria({{CArea, "03"}, {CProvince, "14"}, {CTitle, "02"}})},
        {"  name 王 + 三星及以上 + area 02", criteria({{CName, "王"}, {CStar, "2"}, {CArea, "02"}})},
        {"  all twelve criteria", criteria({{CName, "张"},
                                            {CStatus, "启用"},
                                            {CNature, "正式"},
                                            {CStar, "1"},
                                            {CSex, "男"},
                                            {CDegree, "02"},
                                            {CArea, "02"},
                                            {CProvince, "07"},
                                            {CCategory, "0001"},
                                            {CEvalType, "0001"},
                                            {CIndustry, "0003"},
                                            {CTitle, "02"}})},
    };
    for (const auto& [what, c] : searches)
        measure(what, [&, c = c] { return qsizetype(searchExperts(index, c).size()); });

    std::printf("\nWhole click: filter, working list and the first page drawn:\n");
    shell::Screen* list = app.host().open(QStringLiteral("frmExpertList"), shell::NavState::ExpertList);
    auto* listSearch = list->findChild<QAbstractButton*>(QStringLiteral("cmdSearch"));
    auto* listPaged = list->findChild<lists::PagedList*>();
    // Each click runs the whole screen path (filter, working list, first page drawn); the timed
    // value is the row count of the paged list afterwards.
    measure("  frmExpertList 检索, all experts", [&] {
        listSearch->click();
        return listPaged->list().count();
    });
    // The name text is set outside the timed lambda, so only the clicks that follow are measured,
    // and those clicks search with it.
    list->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("张"));
    measure("  frmExpertList 检索, name 张", [&] {
        listSearch->click();
        return listPaged->list().count();
    });
    shell::Screen* search = app.host().open(QStringLiteral("frmSearchExpert"), shell::NavState::SearchExpert);
    auto* searchButton = search->findChild<QAbstractButton*>(QStringLiteral("cmdSearch"));
    auto* searchPaged = search->findChild<lists::PagedList*>();
    measure("  frmSearchExpert 检索, no criterion", [&] {
        searchButton->click();
        return searchPaged->list().count();
    });
    // Index 2 in both combos, together with the name text below, gives the combination named in
    // the measure label.
    search->findChild<QComboBox*>(QStringLiteral("com_Star"))->setCurrentIndex(2);
    search->findChild<QComboBox*>(QStringLiteral("com_Area"))->setCurrentIndex(2);
    search->findChild<QLineEdit*>(QStringLiteral("txtDis(0)"))->setText(QStringLiteral("王"));
    measure("  frmSearchExpert 检索, 王 + 三星及以上 + area 02", [&] {
        searchButton->click();
        return searchPaged->list().count();
    });

    std::printf("\n%s\n", failures ? "SOME SEARCHES TOOK 30 ms OR MORE" : "every search under 30 ms");
    // A non-zero exit code tells a calling script that at least one search reached the limit.
    return failures ? 1 : 0;
}
