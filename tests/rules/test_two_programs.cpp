// Two programs on one file, each with the caches it loaded at its start:
// saving experts, projects and draws in turn, every save succeeds and every
// new row gets an identifier of its own.
#include "RuleRig.h"
#include "experts/rules/ExpertRules.h"
#include "projects/rules/ProjectRules.h"

#include <QSet>

using namespace rules;

class TestTwoPrograms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void savesInTurnNeverCollide();
};

// Even rounds save through the rig's store and odd rounds through `other`; neither reloads, so
// each save is made with caches that miss the other program's last saves.
void TestTwoPrograms::savesInTurnNeverCollide() {
    RuleRig rig([](sample::Builder& b) {
        b.addExpert(QStringLiteral("甲"));
        b.addExpert(QStringLiteral("乙"));
    });
    data::DataStore other(rig.app.paths);
    other.LoadAll();
    data::DataStore* programs[] = {rig.store.get(), &other};
    // The manager's account becomes each project's creator.
    const Actor manager{QStringLiteral("0002"), Role::ProjectManager};

    for (int i = 0; i < 6; ++i) {
        data::DataStore& store = *programs[i % 2];
        experts::ExpertEntry expert;
        expert.text[0] = QStringLiteral("新专家%1").arg(i);
        const Outcome added = experts::addExpert(store, manager, expert);
        QVERIFY2(added.ok(), qPrintable(added.text()));

        projects::ProjectEntry project;
        project.name = QStringLiteral("项目%1").arg(i);
        project.creator = manager.account;
        const Result<QString> saved = projects::saveNewProject(store, project, {});
        QVERIFY2(saved.ok(), qPrintable(saved.outcome().text()));

        // The first cached expert is recorded as drawn; !failed() accepts a refusal but not a
        // failure.
        const DrawnList picked{DrawnExpert::of(store, store.expertMsg.row(0))};
        const Outcome logged = projects::logDrawn(store, picked);
        QVERIFY2(!logged.failed(), qPrintable(logged.text()));
    }

    // For each table, column 0 is collected into a set; its size equals the row count only if no
    // identifier repeats.
    for (const data::TableDef* table :
         {&data::tables::expertMsg, &data::tables::projectMsg, &data::tables::linkExpertSeldel}) {
        const QList<QStringList> rows = rig.stored(*table);
        QSet<QString> ids;
        for (const QStringList& row : rows)
            ids.insert(row.value(0));
        QCOMPARE(ids.size(), rows.size());
    }
    // The 2 seeded experts plus one added per round.
    QCOMPARE(rig.stored(data::tables::expertMsg).size(), 2 + 6);
    QCOMPARE(rig.stored(data::tables::projectMsg).size(), 6);
    QCOMPARE(rig.stored(data::tables::linkExpertSeldel).size(), 6);
}

QTEST_GUILESS_MAIN(TestTwoPrograms)
#include "test_two_programs.moc"
