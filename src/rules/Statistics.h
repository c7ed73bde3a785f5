#pragma once
// The office's statistics over a date range: projects and draws per month,
// each expert's draws, seats, removals and grades, whether random draws fall
// as chance predicts (per expert and per category, specialty and province),
// and how each operator draws. Everything is computed from the caches and the
// draw records, once, into plain rows that the statistics screen shows, the
// export writes and the tests check.

#include "data/DataStore.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace rules::stats {

// Days from `from` to `to`, both included.
struct Range {
    QDate from{};
    QDate to{};
};
// The last twelve months up to and including `today`.
Range defaultRange(const QDate& today = QDate::currentDate());

// One calendar month of the range (every month of the range has a row, an
// empty one too).
struct MonthRow {
    QString month{}; // "2026-01"
    qint64 created = 0; // projects created
    qint64 completed = 0; // projects completed
    qint64 draws = 0; // confirmed draws (by hand, random, roll)
    qint64 seats = 0; // experts seated by those draws and by fills from alternates
    qint64 removals = 0; // drawn experts removed
};

// One expert who was drawn, seated, removed or graded in the range.
struct ExpertRow {
    QString id{};
    QString name{};
    qint64 drawn = 0; // times in the seats of a random draw or stopped on by a roll
    qint64 seated = 0; // times taken onto a project
    qint64 removed = 0; // times taken off a project
    QString removalReasons{}; // "专家谢绝参加 2；无法联系 1", most frequent first
    qint64 graded = 0; // projects that graded the expert
    double averageGrade = 0; // points: the best grade counts as many points as there are grades, the worst 1; 0 when none
    QString averageGradeText{}; // "4.5（良好）", empty when not graded
    QString lastDrawn{}; // "yyyy-MM-dd", empty when never
};

// An expert's random draws against chance.
struct FairnessRow {
    QString id{};
    QString name{};
    qint64 draws = 0; // seats won in random draws and rolls of the range
    double expected = 0; // sum over the draws whose pool held the expert of seats / pool size
    qint64 pools = 0; // draws whose pool held the expert
    double pValue = 1; // chance of at least `draws` seats given those pools
    bool flagged = false; // pValue below kFlagLevel
};
inline constexpr double kFlagLevel = 0.001;

// Experts by how many seats they won: the number seen and the number chance
// predicts, for 0, 1, 2, ... seats.
struct HistogramBin {
    qint64 seats = 0;
    qint64 experts = 0;
    double expected = 0;
};

// One category, specialty or province: its share of the register against its
// share of the seats of random draws.
struct ShareRow {
    QString name{};
    qint64 experts = 0; // in the register (temporary experts not counted)
    double registerShare = 0; // 0..1
    qint64 seats = 0;
    double seatShare = 0; // 0..1
    double expectedSeats = 0; // from the pools, as for experts
    double pValue = 1;
    bool flagged = false;
};

struct Fairness {
    qint64 randomDraws = 0; // random draws and rolls of the range, confirmed or discarded
    qint64 seats = 0;
    std::vector<FairnessRow> experts{}; // every expert who was in a pool, by Id
    std::vector<FairnessRow> flagged{}; // those beyond chance, most extreme first
    std::vector<HistogramBin> histogram{};
    std::vector<ShareRow> byCategory{}; // 专家类别
    std::vector<ShareRow> bySpecialty{}; // 参评专业
    std::vector<ShareRow> byProvince{}; // 省份
};

// One account that drew or created projects in the range.
struct OperatorRow {
    QString account{}; // login_pwd Id
    QString name{}; // user name of the account
    qint64 projects = 0; // projects created
    qint64 draws = 0; // draws (by hand, random, roll), confirmed or discarded
    qint64 discarded = 0;
    qint64 redraws = 0; // draws made after an earlier draw on the same project
    double redrawShare = 0; // redraws / draws
    bool standsOut = false; // far above the other accounts
};

struct Statistics {
    Range range{};
    std::vector<MonthRow> months{};
    std::vector<ExpertRow> experts{}; // by Id
    Fairness fairness{};
    std::vector<OperatorRow> operators{}; // by account
};

// Every figure of the range, from the store's caches.
Statistics compute(const data::DataStore& store, const Range& range);

} // namespace rules::stats
