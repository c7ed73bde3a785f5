#pragma once
// The draws of the demo database, made by the draw rules the screens use.
// Seeds come from the sample's own seed and times from its calendar, so one
// seed always writes the same records, sealed in one consistent chain.

#include "data/DataStore.h"
#include "rules/Actor.h"
#include "rules/Outcome.h"
#include "draws/rules/DrawStream.h"
#include "rules/DrawnExpert.h"
#include "draws/rules/DrawCandidates.h"

#include <QDateTime>

#include <functional>

namespace sample {

// The seed of the `n`th draw for project number `project` in a sample
// written with `seed`.
rules::draws::Seed drawSeed(quint32 seed, qsizetype project, int n);

// How a project's experts came to it.
enum class DrawStory {
    Plain, // one random draw with alternates, confirmed
    Discarded, // a random draw discarded, then another confirmed
    RemovedAndFilled, // the first seated expert removed, his seat filled by the first alternate
    LastByRoll, // all seats but the last drawn at random, the last by a stopped roll
    LastByHand, // all seats but the last drawn at random, the last picked by hand
    DraftThenSaved, // drawn while the project was not saved, then claimed by its saving
};

struct ProjectDraws {
    QString projectId{};
    qsizetype number = 0; // 1 for the first project
    QString client{};
    qint64 seats = 0;
    qint64 alternates = 0;
    rules::draws::DrawConditions conditions{};
    DrawStory story = DrawStory::Plain;
    QDateTime when{}; // of the first draw; each later step two minutes on
};

// Where the sample keeps its anchor log: the rules anchor each record as
// they write it, at the time of the run, so their anchors go to a scratch
// file and the sample anchors the head at the history's own time to `path`
// itself. forgetAnchors() removes the scratch file.
void keepAnchorsIn(const QString& path);
void forgetAnchors();

// Runs one step of the rules with their records stamped `when`, then dates
// the log rows it wrote to `when` as well. Throws std::runtime_error with the rule's text when the
// step fails.
void dated(data::DataStore& store, const QDateTime& when, const std::function<rules::Outcome()>& run);

// Draws the project's experts into `store` (log rows and draw records) and
// gives them in the order drawn; the caller writes them as its link rows.
// Throws std::runtime_error with the rule's text when a step fails, and
// data::DbError when the log rows it wrote cannot be dated.
rules::DrawnList drawProject(data::DataStore& store, const rules::Actor& actor, const ProjectDraws& project,
                             quint32 seed);

} // namespace sample
