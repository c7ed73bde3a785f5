#pragma once
// The office's statistics over a date range: projects and draws per month,
// each expert's draws, seats, removals and grades, whether random draws fall
// as chance predicts (per expert and per category, specialty and province),
// and how each operator draws. Everything is computed from the tables of the
// register, the projects and the draw records, once, into plain rows that
// the statistics screen shows, the export writes and the tests check.
//
// What belongs to the range: a project by the day of its create_time (its
// completion by the day of its finish_time), a draw record by the day of its
// Time. A value that does not start with a date "yyyy-MM-dd" belongs to no
// range and is counted nowhere. A record of a kind no one knows counts as a
// pick by hand, as it is read everywhere.

#include "data/CachedTable.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace data {
class DataStore;
} // namespace data

namespace rules::stats {

// Days from `from` to `to`, both included.
struct Range {
    QDate from{};
    QDate to{};
};
// The last twelve months up to and including `today`.
Range defaultRange(const QDate& today = QDate::currentDate());
// Why the range cannot be counted, in the words the screen shows; empty when
// it can. compute() gives empty figures for such a range.
QString rangeProblem(const Range& range);

// One calendar month of the range (every month of the range has a row, an
// empty one too; the first and last may be partial, as the range is).
struct MonthRow {
    QString month{}; // "2026-01"
    qint64 created = 0; // projects whose create_time falls in the month
    qint64 completed = 0; // projects whose finish_time falls in the month
    qint64 draws = 0; // confirmed draws by hand, random draws and rolls (records 手工抽取, 随机抽取, 滚动按停)
    qint64 seats = 0; // experts taken onto projects: the chosen of those draws, and fills from alternates (递补)
    qint64 removals = 0; // removal records (删除): drawn experts taken off a project
};

// One expert who was drawn, seated, removed or graded in the range.
struct ExpertRow {
    QString id{};
    QString name{}; // empty for an Id no longer in the register
    qint64 drawn = 0; // seats he won in random draws and rolls, confirmed or discarded (as FairnessRow::draws)
    qint64 seated = 0; // times taken onto a project: chosen in a confirmed draw, or filled in from the alternates
    qint64 removed = 0; // times taken off a project (removal records)
    QString removalReasons{}; // "专家谢绝参加 2；无法联系 1", most frequent first, then by reason
    qint64 graded = 0; // archived projects created in the range that graded him
    // In points: the best grade counts as many points as there are grades,
    // the worst 1; 0 when not graded.
    double averageGrade = 0;
    // "4.5（良好）": the average and the grade nearest it, a half going to
    // the lower grade; empty when not graded.
    QString averageGradeText{};
    QString lastDrawn{}; // "yyyy-MM-dd" of the last record that drew or seated him; empty when never
};

// An expert's random draws against chance. A random draw of s seats from a
// pool of n candidates gives each candidate the chance s / n (1 when the
// pool had no more than s); a roll gives 1 / n. Draws are independent, so
// the number of seats an expert wins is a sum of independent chances
// (Poisson-binomial), and pValue is its exact upper tail where that matters
// (see `exact`).
struct FairnessRow {
    QString id{};
    QString name{};
    qint64 draws = 0; // seats won in random draws and rolls of the range (a seat outside its own pool is left out)
    double expected = 0; // sum over the draws whose pool held the expert of seats / pool size
    qint64 pools = 0; // draws whose pool held the expert
    double pValue = 1; // chance of at least `draws` seats given those pools
    bool flagged = false; // pValue below kFlagLevel
    // True when pValue is the exact tail. It is exact for a short history
    // (pools × (draws + 1) up to 256) and wherever it could fall below
    // kFlagLevel. Otherwise it is the Poisson tail with the same mean, which
    // is then known to be within poissonBound of the exact one and so above
    // the flag level. Exact tails are counted the most extreme first; only
    // where counting would take too long (pools × (draws + 1) above 16
    // million for one expert, 64 million for all) does the normal tail with
    // the exact variance stand in.
    bool exact = true;
    double poissonBound = 0; // (1 − e^−expected) / expected × Σ chance²: how far the Poisson tail can be off
};
// The level below which a chance is flagged: beyond what chance gives in one
// range of a thousand. Each expert is weighed on his own, so among thousands
// of fairly drawn experts about one in a thousand is flagged all the same.
inline constexpr double kFlagLevel = 0.001;

// Experts by how many seats they won: the number seen and the number chance
// predicts, for 0, 1, 2, ... seats. Only experts who were in a pool count.
// `expected` is the sum over those experts of each one's chance of winning
// exactly that many seats: exact for a short history (pools × bins up to
// 256) and for an expert in the last bin whose tail is exact, otherwise the
// chance of a Poisson count with his expectation. The
// last bin also holds what chance puts beyond it, so both columns add up to
// the number of experts.
struct HistogramBin {
    qint64 seats = 0;
    qint64 experts = 0;
    double expected = 0;
};

// One category, specialty or province: its share of the register against its
// share of the seats of random draws. Codes that name no row, and experts no
// longer in the register, make one row "未知".
struct ShareRow {
    QString name{};
    qint64 experts = 0; // in the register (temporary experts not counted)
    double registerShare = 0; // 0..1
    qint64 seats = 0; // seats its experts won in random draws and rolls of the range
    double seatShare = 0; // 0..1
    double expectedSeats = 0; // the sum of its experts' expectations
    // Upper tail of the seats by the normal approximation (continuity
    // corrected) with the variance of independent chances, which never
    // understates the spread of seats drawn without replacement.
    double pValue = 1;
    bool flagged = false; // pValue below kFlagLevel
};

struct Fairness {
    qint64 randomDraws = 0; // random draws and rolls of the range, confirmed or discarded, that drew from a pool
    qint64 seats = 0; // the seats those draws gave to experts of their pools
    std::vector<FairnessRow> experts{}; // every expert who was in a pool, by Id
    std::vector<FairnessRow> flagged{}; // those beyond chance, most extreme first
    std::vector<HistogramBin> histogram{}; // 0 seats up to the most any expert won; empty without pools
    std::vector<ShareRow> byCategory{}; // 专家类别, in the table's order
    std::vector<ShareRow> bySpecialty{}; // 参评专业, in the table's order
    std::vector<ShareRow> byProvince{}; // 省份, in the table's order
};

// One account that drew or created projects in the range.
struct OperatorRow {
    QString account{}; // login_pwd Id
    QString name{}; // user name of the account; empty when the account is gone
    qint64 projects = 0; // projects created (project_msg.creator)
    qint64 draws = 0; // draws by hand, random draws and rolls, confirmed or discarded
    qint64 discarded = 0; // of those, discarded
    qint64 redraws = 0; // of those, draws made after an earlier draw on the same project
    double redrawShare = 0; // redraws / draws
    // Chance of at least `redraws` among `draws` if the account redrew as
    // often as the other accounts together: the beta-binomial tail with the
    // others' rate as Beta(redraws + 1, first draws + 1). 1 when no other
    // account drew in the range.
    double pValue = 1;
    bool standsOut = false; // pValue below kFlagLevel
};

struct Statistics {
    Range range{};
    std::vector<MonthRow> months{};
    std::vector<ExpertRow> experts{}; // by Id
    Fairness fairness{};
    std::vector<OperatorRow> operators{}; // by account
};

// The tables the figures are read from. Each is a snapshot shared by value,
// so a copy costs a count; a table not given is empty.
struct Sources {
    data::CachedTable experts{data::tables::expertMsg};
    data::CachedTable categories{data::tables::expertType}; // 专家类别
    data::CachedTable specialties{data::tables::resourceIndustry}; // 参评专业
    data::CachedTable provinces{data::tables::resourceProvince}; // 省份
    data::CachedTable grades{data::tables::resourceAssess}; // the catch-all, then the best grade to the worst
    data::CachedTable projects{data::tables::projectMsg};
    data::CachedTable gradings{data::tables::linkProAppraise}; // each project's experts and their grades
    data::CachedTable accounts{data::tables::loginPwd};
    data::CachedTable records{data::tables::drawRecord};

    // The store's caches as they are now.
    static Sources of(const data::DataStore& store);
};

// Every figure of the range.
Statistics compute(const Sources& sources, const Range& range);
// The same from the store's caches.
Statistics compute(const data::DataStore& store, const Range& range);

} // namespace rules::stats
