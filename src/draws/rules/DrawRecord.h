#pragma once
// The sealed record of a draw: one draw_record row per commitment, draw shown,
// confirmation or discarding, removal with a reason, seat filled from an
// alternate, temporary expert and saved project. Each record holds the
// SHA-256 of the one before it and of itself, so a record deleted or edited
// in the file breaks the chain; the seeds and the candidate pool let anyone
// replay a random draw or a roll and compare the result. docs/抽取记录说明.md
// describes every field and the hash byte by byte for auditors.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace rules::draws {

enum class DrawKind {
    Manual, // "手工抽取": the operator ticked experts of the candidate list
    Random, // "随机抽取": seats, then alternates, from the seed's stream
    Roll, // "滚动按停": the expert shown when the operator stopped the roll
    Fill, // "递补": a removed expert's seat filled with the next alternate
    Removal, // "删除": a drawn expert taken off the project, with the reason
    Saved, // "建项": a project's experts written to it; claims the draws made while it was unsaved
    Commit, // "抽取承诺": before a random draw or roll, the pool's hash and the hash of the program's seed
    Confirm, // "确认": experts of a shown draw taken onto the project
    Discard, // "放弃": a shown draw left without taking anyone, with the reason
    Temporary, // "临时专家": a temporary expert created for the project and seated at once
};

// How many kinds there are: DrawKind(0) to DrawKind(kKindCount - 1).
inline constexpr int kKindCount = int(DrawKind::Temporary) + 1;

QString kindText(DrawKind kind);
std::optional<DrawKind> kindOf(const QString& text);

inline const QString kConfirmed = QStringLiteral("已确认");
inline const QString kDiscarded = QStringLiteral("已放弃");
// The outcome of a draw written when it is shown: a later "确认" or "放弃"
// record names it.
inline const QString kShown = QStringLiteral("已显示");
// The format of the records written now. Records of the first format (an
// empty Format) had no commitment and were written when confirmed or
// discarded; they are still checked as they were written.
inline const QString kFormat = QStringLiteral("2");

struct DrawRecord {
    QString id{};
    QString projectId{}; // empty while the project is not saved
    QString draft{}; // the unsaved project's token; empty for a saved project
    QString time{}; // "YYYY-MM-DD hh:mm:ss"
    QString operatorId{}; // the operator's account
    DrawKind kind = DrawKind::Manual;
    QString conditions{}; // the seven conditions, as the operator chose them
    QString avoidance{}; // the avoidance rules and how many each excluded
    qint64 wanted = 0; // seats asked for; for a fill, the alternate's place (1 = first)
    qint64 alternates = 0; // alternates asked for
    QStringList pool{}; // the candidates' Ids, in register order
    QString poolHash{}; // SHA-256 of the pool as stored
    QString seed{}; // 64 hex digits; empty for manual picks
    QStringList result{}; // seats, then alternates, in the order drawn
    qint64 ticks = 0; // numbers the roll drew before it stopped
    QString stopped{}; // the Id shown when the roll stopped
    QStringList chosen{}; // Ids taken onto the project
    QString outcome{}; // kConfirmed or kDiscarded
    QStringList earlier{}; // records this one refers to
    QString note{}; // the reason of a removal, or what a fill took
    QString prevHash{}; // Hash of the record before, 64 zeros for the first
    QString hash{}; // SHA-256 of every other field (see hashOfValues)
    QString format = kFormat; // empty for a record of the first format
    QString ownSeed{}; // the program's fresh seed, 64 hex digits, revealed by the draw
    QString seedHash{}; // SHA-256 of the program's seed, shown and recorded before the draw
    QString witness{}; // the public value the witness typed (may be empty)
    QString witnessName{}; // the witness's name, as typed

    // The 27 draw_record values in field order, and back.
    QStringList values() const;
    static DrawRecord fromValues(const QStringList& values);
    // SHA-256 (hex) of every value but Hash, as the file stores them.
    QString computeHash() const;
    // The seats and the alternates of the result.
    QStringList seats() const { return result.mid(0, qsizetype(qMin<qint64>(wanted, result.size()))); }
    QStringList alternateIds() const { return result.mid(qsizetype(qMin<qint64>(wanted, result.size()))); }
};

// SHA-256 (hex) of a record's stored values but Hash: for a record of the
// first format the 21 values before Hash, else every value but Hash.
QString hashOfValues(const QStringList& stored);
// The bytes hashOfValues() hashes.
QByteArray hashedBytes(const QStringList& stored);
// SHA-256 (hex) of a pool, as its comma-joined text.
QString poolHashOf(const QStringList& pool);
// The hash the first record follows.
inline QString chainStart() { return QString(64, QLatin1Char('0')); }

// A list of Ids as stored: comma-joined, and back (empty text, no Id).
QString joinIds(const QStringList& ids);
QStringList splitIds(const QString& text);

} // namespace rules::draws
