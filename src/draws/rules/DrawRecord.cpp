/*
 * Converts a draw record to and from the 27 texts of a draw_record row, and seals it with a hash.
 * kindText and kindOf map each DrawKind to its stored name through one shared table. joinIds and
 * splitIds turn lists of Ids into comma-joined text and back. values() produces the texts that
 * hashOfValues hashes: each value except Hash is length-prefixed and the whole is run through
 * SHA-256. fromValues reads the fields back at the same indexes, so the field order in values(),
 * fromValues and the two field-index constants must stay in step.
 */
#include "draws/rules/DrawRecord.h"

#include "data/ValueHelpers.h"

#include <QCryptographicHash>

namespace rules::draws {

namespace {
// One entry of the kind table: a kind and the exact text stored for it.
struct KindName {
    DrawKind kind;
    const char16_t* text;
};
// Both lookups walk this table from the start. Each text must therefore be distinct, or kindOf
// returns the first kind that carries it. A kind missing from the table is stored as an empty
// text.
constexpr KindName kKinds[] = {{DrawKind::Manual, u"手工抽取"}, {DrawKind::Random, u"随机抽取"},
                               {DrawKind::Roll, u"滚动按停"},   {DrawKind::Fill, u"递补"},
                               {DrawKind::Removal, u"删除"},    {DrawKind::Saved, u"建项"},
                               {DrawKind::Commit, u"抽取承诺"}, {DrawKind::Confirm, u"确认"},
                               {DrawKind::Discard, u"放弃"},    {DrawKind::Temporary, u"临时专家"}};

// Produces 64 lowercase hex digits. toHex yields only ASCII, so decoding the bytes as Latin-1 is
// exact.
QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
} // namespace

// A kind that is absent from kKinds gives an empty string.
QString kindText(DrawKind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            return QString::fromUtf16(k.text);
    return {};
}

// The match is exact and case-sensitive, with no trimming, so " 确认" gives nullopt.
std::optional<DrawKind> kindOf(const QString& text) {
    for (const KindName& k : kKinds)
        if (text == QString::fromUtf16(k.text))
            return k.kind;
    return std::nullopt;
}

QString joinIds(const QStringList& ids) { return ids.join(QLatin1Char(',')); }

// Trimming first makes a blank or whitespace-only cell read as no Ids rather than as one empty Id.
// For example, " a,b " gives {"a","b"}. Spaces inside the text are kept, so "a, b" gives {"a","
// b"}.
QStringList splitIds(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char(','));
}

// The hash is taken over the comma-joined UTF-8 text, so the same Ids in another order give
// another hash.
QString poolHashOf(const QStringList& pool) { return sha256Hex(joinIds(pool).toUtf8()); }

QStringList DrawRecord::values() const {
    // Texts are stored as the file stores every text, so the hash taken now
    // is the hash of what a later reader finds.
    auto t = [](const QString& s) { return data::storableText(s); };
    return {t(id),
            t(projectId),
            t(draft),
            t(time),
            t(operatorId),
            kindText(kind),
            t(conditions),
            t(avoidance),
            QString::number(wanted),
            QString::number(alternates),
            t(joinIds(pool)),
            t(poolHash),
            t(seed),
            t(joinIds(result)),
            QString::number(ticks),
            t(stopped),
            t(joinIds(chosen)),
            t(outcome),
            t(joinIds(earlier)),
            t(note),
            t(prevHash),
            t(hash),
            t(format),
            t(ownSeed),
            t(seedHash),
            t(witness),
            t(witnessName)};
}

DrawRecord DrawRecord::fromValues(const QStringList& v) {
    DrawRecord r;
    // QStringList::value returns an empty string past the end. A short row therefore reads as
    // empty texts and zero numbers instead of failing.
    auto at = [&](int i) { return v.value(i); };
    r.id = at(0);
    r.projectId = at(1);
    r.draft = at(2);
    r.time = at(3);
    r.operatorId = at(4);
    // An unknown kind reads as a manual pick; the check hashes the stored
    // texts themselves, so it still sees the change.
    r.kind = kindOf(at(5)).value_or(DrawKind::Manual);
    r.conditions = at(6);
    r.avoidance = at(7);
    // toLongLong gives 0 for text that is empty or not a number.
    r.wanted = at(8).toLongLong();
    r.alternates = at(9).toLongLong();
    r.pool = splitIds(at(10));
    r.poolHash = at(11);
    r.seed = at(12);
    r.result = splitIds(at(13));
    r.ticks = at(14).toLongLong();
    r.stopped = at(15);
    r.chosen = splitIds(at(16));
    r.outcome = at(17);
    r.earlier = splitIds(at(18));
    r.note = at(19);
    r.prevHash = at(20);
    r.hash = at(21);
    r.format = at(22);
    r.ownSeed = at(23);
    r.seedHash = at(24);
    r.witness = at(25);
    r.witnessName = at(26);
    return r;
}

QString DrawRecord::computeHash() const { return hashOfValues(values()); }

namespace {
// These are indexes into the stored values. They must match the positions of hash and format in
// values().
constexpr qsizetype kHashField = 21;
constexpr qsizetype kFormatField = 22;
} // namespace

QByteArray hashedBytes(const QStringList& stored) {
    // Each value but Hash with its length in front, so no two different
    // records serialise alike whatever their texts hold.
    QStringList v = stored.mid(0, kHashField);
    // With an empty Format, only indexes 0 to 20 are hashed. A nonempty Format adds index 22
    // onward, so Format itself, the seeds and the witness are covered by the hash.
    if (!stored.value(kFormatField).isEmpty())
        v += stored.mid(kHashField + 1);
    QByteArray bytes;
    for (const QString& s : v) {
        const QByteArray u = s.toUtf8();
        // The length is counted in UTF-8 bytes, not in characters. For example, "ab" adds
        // "2:ab\n", and a single CJK character adds "3:", its three bytes and "\n".
        bytes += QByteArray::number(u.size());
        bytes += ':';
        bytes += u;
        bytes += '\n';
    }
    return bytes;
}

QString hashOfValues(const QStringList& stored) { return sha256Hex(hashedBytes(stored)); }

} // namespace rules::draws
