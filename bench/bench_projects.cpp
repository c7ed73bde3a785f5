// Drawing experts from a large register: building the candidate list under
// the search conditions, the random draw of 15, and the same through the
// drawing screen (search button to first page shown).
#include "draws/rules/DrawRules.h"
#include "TestApp.h"
#include "Timings.h"
#include "draws/screens/FrmNewProSelExpert.h"
#include "draws/screens/DrawsScreens.h"
#include "projects/screens/ProjectsScreens.h"
#include "draws/rules/DrawStream.h"
#include "draws/rules/DrawCandidates.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {
// Median and best of `runs` timings of `work`, in milliseconds.
template <class F>
void measure(const char* what, int runs, F work) {
    // The timings come back sorted, so front() is the best run and the middle element is the
    // median; runs must be at least one.
    const std::vector<double> ms = bench::timings(runs, work);
    std::printf("  %-58s median %8.3f ms  best %8.3f ms  (%d runs)\n", what, ms[ms.size() / 2], ms.front(), runs);
}
} // namespace

int main(int argc, char** argv) {
    // Unlike the expert benchmark, this sets the offscreen platform whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    const qsizetype experts = 100000;

    TestApp app;
    QElapsedTimer t;
    t.start();
    sample::Options o;
    o.experts = experts;
    o.projects = 50;
    sample::writeSample(app.paths.database(), o);
    // restart() returns the elapsed time and restarts the timer, so the printed load time excludes
    // the sample write.
    const qint64 write = t.restart();
    app.start(QStringLiteral("0002"));
    std::printf("register of %lld experts (sample written in %lld ms, caches loaded in %lld ms)\n", (long long)experts,
                (long long)write, (long long)t.elapsed());

    data::DataStore& store = app.store();
    std::vector<qsizetype> all;
    // Default conditions give the largest candidate list; the printout labels its size as the
    // enabled experts.
    rules::draws::DrawConditions none;
    measure("candidates, no condition", 21, [&] { all = rules::draws::buildCandidates(store, none); });
    std::printf("    -> %zu candidates (enabled experts)\n", all.size());

    rules::draws::DrawConditions some;
    some.name = QStringLiteral("王");
    some.minStars = 2;
    std::vector<qsizetype> named;
    measure("candidates, name *王* and three stars or more", 21,
            [&] { named = rules::draws::buildCandidates(store, some); });
    std::printf("    -> %zu candidates\n", named.size());

    rules::draws::DrawConditions coded;
    coded.province = QStringLiteral("07");
    coded.industry = QStringLiteral("0003");
    coded.nature = QStringLiteral("正式");
    std::vector<qsizetype> narrow;
    measure("candidates, province, specialty and nature", 21,
            [&] { narrow = rules::draws::buildCandidates(store, coded); });
    std::printf("    -> %zu candidates\n", narrow.size());

    std::vector<std::int64_t> picked;
    // The candidate count is taken once, so the draw-only measures below exclude building the
    // candidates.
    const auto n = std::int64_t(all.size());
    // A single draw of 15 is short, so 1001 runs are taken; each run seeds a fresh stream, so each
    // draw differs.
    measure("random draw of 15 from all candidates", 1001, [&] {
        rules::draws::DrawStream stream(rules::draws::freshSeed());
        picked = rules::draws::drawPositions(n, 15, stream);
    });
    measure("candidates + random draw of 15", 21, [&] {
        rules::draws::DrawStream stream(rules::draws::freshSeed());
        picked =
            rules::draws::drawPositions(std::int64_t(rules::draws::buildCandidates(store, none).size()), 15, stream);
    });
    // Draws 90,000 of the 100,000-expert register, the case where most positions are taken; only
    // five runs are made.
    measure("random draw of 90000 from all candidates", 5, [&] {
        rules::draws::DrawStream stream(rules::draws::freshSeed());
        picked = rules::draws::drawPositions(n, 90000, stream);
    });

    // The screen: search button to first page shown.
    projects::registerProjectsScreens(app.host());
    draws::registerDrawsScreens(app.host());
    // The new-project screen is opened first and the drawing screen after it, in that order within
    // the same host.
    app.host().open(QStringLiteral("frmNewPro"), shell::NavState::NewPro);
    // The cast relies on the host returning a FrmNewProSelExpert for this screen name.
    auto* screen = static_cast<draws::FrmNewProSelExpert*>(
        app.host().open(QStringLiteral("frmNewProSelExpert"), shell::NavState::NewProDraw));
    auto* type = screen->findChild<QComboBox*>(QStringLiteral("com_Type"));
    auto* search = screen->findChild<QPushButton*>(QStringLiteral("cmdSearch"));
    // In manual mode the search lists every candidate, so this click measures paging the largest
    // list.
    type->setCurrentIndex(draws::FrmNewProSelExpert::Manual);
    measure("screen: manual search, all candidates listed", 11, [&] { search->click(); });
    std::printf("    -> %lld rows, page %s\n", (long long)screen->candidates()->list().count(),
                qPrintable(screen->findChild<QLabel*>(QStringLiteral("labPage"))->text()));
    type->setCurrentIndex(draws::FrmNewProSelExpert::Random);
    // The number to draw is set before the random-mode clicks; each click then draws 15 again.
    screen->findChild<QLineEdit*>(QStringLiteral("txtNum"))->setText(QStringLiteral("15"));
    measure("screen: random draw of 15 listed", 11, [&] { search->click(); });
    std::printf("    -> %lld rows\n", (long long)screen->candidates()->list().count());
    return 0;
}
