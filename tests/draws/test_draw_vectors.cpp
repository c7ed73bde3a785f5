// The published vectors of the draw records (docs/draw-vectors.txt, described
// in docs/抽取记录说明.md) held to the code, one table row per vector line:
// the stream's words, below(n) with its rejections, random draws and rolls
// replayed as the check replays them, seed hashes, stream keys, pool hashes
// and the bytes and hash of records. A document that no longer says what the
// program does fails here, naming the line.
#include "data/Schema.h"
#include "draws/rules/DrawCheck.h"
#include "draws/rules/DrawRecord.h"
#include "draws/rules/DrawStream.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTest>

#include <optional>

using namespace rules::draws;

namespace {

// The path relative to the source tree; the test reads the file through vectorsPath(), and every
// failure message names the file by this shorter form.
const QString kFileName = QStringLiteral("docs/draw-vectors.txt");

// String-literal concatenation joins the macro's directory and the relative name at compile time,
// so the file is found through that directory rather than the working directory of the test run.
QString vectorsPath() { return QStringLiteral(QUORVA_SOURCE_DIR "/") + kFileName; }

// The file's lines, or nothing when it cannot be read.
std::optional<QStringList> fileLines() {
    // The file is opened without text mode and decoded as UTF-8 in one piece. Splitting on '\n'
    // keeps empty lines, so list index i is file line i + 1, the number used in row names and
    // messages.
    QFile file(vectorsPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// Only a '#' in the first column makes a comment; a line that starts with spaces and then '#'
// counts as a vector and must parse.
bool isVector(const QString& line) { return !line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')); }

// A value as the file writes it: \s space, \\ backslash, \t \n \r, \uXXXX
// one UTF-16 code unit; every other character stands for itself.
std::optional<QString> unescape(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.at(i) != QLatin1Char('\\')) {
            out += value.at(i);
            continue;
        }
        // A backslash as the last character gives a null QChar, which is neither 'u' nor a key of
        // the table, so the value is rejected.
        const QChar e = i + 1 < value.size() ? value.at(i + 1) : QChar();
        if (e == u'u') {
            bool ok = false;
            const ushort unit = value.mid(i + 2, 4).toUShort(&ok, 16);
            if (!ok || value.mid(i + 2, 4).size() != 4)
                return std::nullopt;
            out += QChar(unit);
            // Moves i onto the last hex digit; the loop's ++i then steps past it, so the
            // backslash, the 'u' and the four digits are all consumed.
            i += 5;
            continue;
        }
        static const QHash<QChar, QChar> simple{
            {u's', u' '}, {u'\\', u'\\'}, {u't', u'\t'}, {u'n', u'\n'}, {u'r', u'\r'}};
        if (!simple.contains(e))
            return std::nullopt;
        out += simple.value(e);
        // Skips the escape letter; the loop's ++i then moves past it.
        ++i;
    }
    return out;
}

// kind is the first word of the line; fields maps each key to its value after unescaping.
struct Vector {
    QString kind;
    QHash<QString, QString> fields;
};

// "<kind> key=value key=value ..."; the problem in `problem` when the line is
// not one.
std::optional<Vector> parse(const QString& line, QString& problem) {
    // Runs of spaces collapse, so a value cannot hold a literal space and must write \s instead.
    // An empty line gives an empty kind, which vectors() then reports as unknown.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Vector v{words.value(0), {}};
    for (const QString& word : words.mid(1)) {
        const qsizetype eq = word.indexOf(QLatin1Char('='));
        // eq > 0 requires a non-empty key before the first '='. A word with no '=' (eq is -1) or
        // one starting with '=' fails. Later '=' signs stay in the value.
        const std::optional<QString> value = eq > 0 ? unescape(word.mid(eq + 1)) : std::nullopt;
        if (!value) {
            problem = QStringLiteral("“%1” is no key=value with known escapes").arg(word);
            return std::nullopt;
        }
        // A repeated key fails the line, so no value silently replaces an earlier one.
        if (v.fields.contains(word.left(eq))) {
            problem = word.left(eq) + QStringLiteral(" is given twice");
            return std::nullopt;
        }
        v.fields.insert(word.left(eq), *value);
    }
    return v;
}

// Collects what differs between the file and the code.
class Comparison {
public:
    // Keeps a reference to the vector, so the Vector must outlive this object; vectors() builds
    // both from the same optional.
    explicit Comparison(const Vector& v) : m_v(v) {}
    // The field's text; a missing field is a problem.
    QString operator[](const QString& key) {
        // A missing key is recorded but an empty string is still returned, so the check runs on
        // and reports every problem of the line together.
        if (!m_v.fields.contains(key))
            m_problems << key + QStringLiteral(" is missing");
        return m_v.fields.value(key);
    }
    bool has(const QString& key) const { return m_v.fields.contains(key); }
    void expect(const QString& key, const QString& computed) {
        const QString given = (*this)[key];
        if (given == computed)
            return;
        // Values of up to 60 characters are quoted whole. A longer one is quoted from its first
        // differing character, at most 60 characters of it.
        const qsizetype shown = 60;
        if (given.size() <= shown && computed.size() <= shown) {
            m_problems << QStringLiteral("%1 is “%2”, the code gives “%3”").arg(key, given, computed);
            return;
        }
        // A long value (the bytes of a record): where it starts to differ.
        qsizetype at = 0;
        // For example, texts that agree for 70 characters stop here at 70, and the message says
        // "from character 71 on".
        while (at < given.size() && at < computed.size() && given.at(at) == computed.at(at))
            ++at;
        m_problems << QStringLiteral("%1 differs from character %2 on: “…%3” in the file, “…%4” from the code")
                          .arg(key)
                          .arg(at + 1)
                          .arg(given.mid(at, shown), computed.mid(at, shown));
    }
    Seed seed(const QString& key) {
        const std::optional<Seed> s = seedFromHex((*this)[key]);
        // On a bad seed the problem is recorded and a default Seed is returned, so the remaining
        // checks still run and report their own problems.
        if (!s)
            m_problems << key + QStringLiteral(" is not 64 lower-case hex digits");
        return s.value_or(Seed{});
    }
    qint64 number(const QString& key) {
        bool ok = false;
        const qint64 n = (*this)[key].toLongLong(&ok);
        // Empty or non-numeric text fails here and yields 0.
        if (!ok)
            m_problems << key + QStringLiteral(" is not a number");
        return n;
    }
    // Splitting an empty text gives one empty item, so a missing list still counts as one;
    // operator[] has already reported it missing.
    qsizetype count(const QString& key) { return (*this)[key].split(QLatin1Char(',')).size(); }
    void problem(const QString& p) { m_problems << p; }
    const QStringList& problems() const { return m_problems; }

private:
    const Vector& m_v;
    QStringList m_problems;
};

// Decimal numbers joined by bare commas. The file must write its lists the same way, with no
// spaces, for expect() to match.
template <typename T>
QString joined(const std::vector<T>& values) {
    QStringList out;
    for (const T& v : values)
        out << QString::number(v);
    return out.join(QLatin1Char(','));
}

void checkStream(Comparison& c) {
    DrawStream stream(c.seed(QStringLiteral("seed")));
    // skip is optional; those words are read and thrown away before the compared ones.
    const qint64 skip = c.has(QStringLiteral("skip")) ? c.number(QStringLiteral("skip")) : 0;
    for (qint64 i = 0; i < skip; ++i)
        stream.next64();
    std::vector<quint64> words;
    QByteArray bytes;
    // The file's own next64 list decides how many words are read.
    for (qsizetype i = 0; i < c.count(QStringLiteral("next64")); ++i) {
        words.push_back(stream.next64());
        for (int b = 0; b < 8; ++b)
            bytes += char(words.back() >> (8 * b)); // the words are read little-endian
    }
    c.expect(QStringLiteral("next64"), joined(words));
    if (c.has(QStringLiteral("bytes"))) {
        // Two hex digits per byte. Only this prefix of the bytes is compared: with 3 words (24
        // bytes), a bytes field of 32 hex digits checks the first 16.
        const qsizetype shown = c[QStringLiteral("bytes")].size() / 2;
        if (shown > bytes.size())
            c.problem(QStringLiteral("bytes shows more than the words read"));
        c.expect(QStringLiteral("bytes"), QString::fromLatin1(bytes.left(shown).toHex()));
    }
}

void checkBelow(Comparison& c) {
    const Seed seed = c.seed(QStringLiteral("seed"));
    const qint64 n = c.number(QStringLiteral("n"));
    DrawStream stream(seed);
    std::vector<qint64> values;
    // One below(n) call per value the file lists.
    for (qsizetype i = 0; i < c.count(QStringLiteral("values")); ++i)
        values.push_back(stream.below(n));
    c.expect(QStringLiteral("values"), joined(values));
    // The words read: the stream goes on where a fresh one skipping them does.
    const qint64 words = c.number(QStringLiteral("words"));
    DrawStream fresh(seed);
    for (qint64 i = 0; i < words; ++i)
        fresh.next64();
    // Both streams have now been moved by the same number of words if below() read exactly words
    // of them, so their next words agree.
    if (stream.next64() != fresh.next64())
        c.problem(QStringLiteral("below() did not read %1 words").arg(words));
}

QStringList idList(Comparison& c, const QString& key) { return splitIds(c[key]); }

// A record of `kind` with the vector's seed and pool.
DrawRecord recordOf(Comparison& c, DrawKind kind) {
    DrawRecord r;
    r.kind = kind;
    r.seed = c[QStringLiteral("seed")];
    r.pool = idList(c, QStringLiteral("pool"));
    return r;
}

// The result of `r` as the check replays it; the replay's problems go to `c`.
QStringList replayed(Comparison& c, const DrawRecord& r) {
    // replayResult writes its problems into a local list, which is copied to c so they appear in
    // the line's single failure message.
    QStringList problems;
    const QStringList result = replayResult(r, problems);
    for (const QString& p : problems)
        c.problem(p);
    return result;
}

void checkDraw(Comparison& c) {
    DrawRecord r = recordOf(c, DrawKind::Random);
    r.wanted = c.number(QStringLiteral("wanted"));
    r.alternates = c.number(QStringLiteral("alternates"));
    c.expect(QStringLiteral("result"), joinIds(replayed(c, r)));
    if (c.has(QStringLiteral("positions"))) {
        DrawStream stream(c.seed(QStringLiteral("seed")));
        // A fresh stream with the same seed gives the raw positions, checked apart from the
        // replayed result: pool size and wanted + alternates picks.
        c.expect(QStringLiteral("positions"), joined(drawPositions(r.pool.size(), r.wanted + r.alternates, stream)));
    }
}

void checkRoll(Comparison& c) {
    DrawRecord r = recordOf(c, DrawKind::Roll);
    r.ticks = c.number(QStringLiteral("ticks"));
    // value(0) gives an empty text when the replay returns nothing, so an empty result is compared
    // as an empty stopped field.
    c.expect(QStringLiteral("stopped"), replayed(c, r).value(0));
    if (c.has(QStringLiteral("indices"))) {
        DrawStream stream(c.seed(QStringLiteral("seed")));
        std::vector<qint64> ticks;
        // One below(pool size) per tick, from a fresh stream with the vector's seed.
        for (qint64 t = 0; t < r.ticks; ++t)
            ticks.push_back(stream.below(r.pool.size()));
        c.expect(QStringLiteral("indices"), joined(ticks));
    }
}

void checkKey(Comparison& c) {
    const std::optional<Seed> key =
        streamKey(c.seed(QStringLiteral("own")), c[QStringLiteral("poolhash")], c[QStringLiteral("witness")]);
    // When streamKey gives no key, the file must write the literal "(no key)" for the line to
    // pass.
    c.expect(QStringLiteral("key"), key ? seedHex(*key) : QStringLiteral("(no key)"));
}

// The record's fields as the program was given them: each named by its
// draw_record field, all but Hash; missing ones are empty.
void checkRecord(Comparison& c, const Vector& v) {
    // Field names in schema order; this order decides the order of the values handed to
    // fromValues.
    const QStringList names = data::tables::drawRecord.fieldNames();
    const QSet<QString> outputs{QStringLiteral("bytes"), QStringLiteral("hash")};
    // bytes and hash are outputs, not fields. Hash is refused as an input because the code
    // computes it, and any unknown key is reported.
    for (auto it = v.fields.cbegin(); it != v.fields.cend(); ++it)
        if ((!names.contains(it.key()) || it.key() == QStringLiteral("Hash")) && !outputs.contains(it.key()))
            c.problem(it.key() + QStringLiteral(" is no field of a record"));
    QStringList given;
    for (const QString& name : names)
        given << v.fields.value(name);
    const DrawRecord record = DrawRecord::fromValues(given);
    // The values as the record keeps them after reading, not as the line wrote them; bytes and
    // hash are both computed from these.
    const QStringList stored = record.values();
    c.expect(QStringLiteral("bytes"), QString::fromLatin1(hashedBytes(stored).toHex()));
    c.expect(QStringLiteral("hash"), hashOfValues(stored));
    // computeHash() on the record must give the same text as hashOfValues() on its stored values.
    if (record.computeHash() != hashOfValues(stored))
        c.problem(QStringLiteral("computeHash() differs from the hash of the stored values"));
}

// vectors() refuses kinds outside this list and fileCoversEveryCase() requires one of each. A new
// kind needs its own branch in vectors(), or it falls into the final else and is checked as a
// record.
const QStringList kKinds{QStringLiteral("stream"),   QStringLiteral("below"),    QStringLiteral("draw"),
                         QStringLiteral("roll"),     QStringLiteral("seedhash"), QStringLiteral("key"),
                         QStringLiteral("poolhash"), QStringLiteral("record")};

} // namespace

class TestDrawVectors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void vectors_data();
    void vectors();
    void fileCoversEveryCase();
};

// One data row per vector line, named by line number and kind, so a failure shows which line
// failed.
void TestDrawVectors::vectors_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    const std::optional<QStringList> lines = fileLines();
    if (!lines) {
        QTest::newRow("file") << 0 << QString();
        return;
    }
    for (qsizetype i = 0; i < lines->size(); ++i)
        if (isVector(lines->at(i)))
            QTest::newRow(qPrintable(QStringLiteral("line %1 %2").arg(i + 1).arg(lines->at(i).section(u' ', 0, 0))))
                << int(i + 1) << lines->at(i);
}

void TestDrawVectors::vectors() {
    QFETCH(int, line);
    QFETCH(QString, text);
    QVERIFY2(line > 0, qPrintable(vectorsPath() + QStringLiteral(" cannot be read")));
    const QString where = QStringLiteral("%1 line %2: ").arg(kFileName).arg(line);
    QString problem;
    const std::optional<Vector> v = parse(text, problem);
    QVERIFY2(v, qPrintable(where + problem));
    QVERIFY2(kKinds.contains(v->kind), qPrintable(where + QStringLiteral("unknown kind “%1”").arg(v->kind)));
    // Every branch below only adds problems to c; nothing fails until the final check.
    Comparison c(*v);
    if (v->kind == QStringLiteral("stream"))
        checkStream(c);
    else if (v->kind == QStringLiteral("below"))
        checkBelow(c);
    else if (v->kind == QStringLiteral("draw"))
        checkDraw(c);
    else if (v->kind == QStringLiteral("roll"))
        checkRoll(c);
    else if (v->kind == QStringLiteral("seedhash"))
        c.expect(QStringLiteral("hash"), seedHashOf(c.seed(QStringLiteral("seed"))));
    else if (v->kind == QStringLiteral("key"))
        checkKey(c);
    else if (v->kind == QStringLiteral("poolhash"))
        c.expect(QStringLiteral("hash"), poolHashOf(idList(c, QStringLiteral("pool"))));
    else
        checkRecord(c, *v);
    // All problems of one line are reported together, joined by semicolons.
    QVERIFY2(c.problems().isEmpty(),
             qPrintable(where + v->kind + QStringLiteral(": ") + c.problems().join(QStringLiteral("; "))));
}

// The file still shows what an auditor needs: a vector of every kind, a
// below(n) that throws words away, a draw with no more candidates than
// seats, the stream past its first 4096 bytes, and a record of each format.
void TestDrawVectors::fileCoversEveryCase() {
    const std::optional<QStringList> lines = fileLines();
    QVERIFY2(lines, qPrintable(vectorsPath() + QStringLiteral(" cannot be read")));
    QSet<QString> kinds, cases;
    for (const QString& line : *lines) {
        QString problem;
        // Lines that fail to parse are skipped here; vectors() reports them.
        const std::optional<Vector> v = isVector(line) ? parse(line, problem) : std::nullopt;
        if (!v)
            continue;
        kinds.insert(v->kind);
        const auto f = [&](const char* key) { return v->fields.value(QLatin1String(key)); };
        // More words than values means at least one word was rejected.
        if (v->kind == QStringLiteral("below") && f("words").toLongLong() > f("values").split(u',').size())
            cases.insert(QStringLiteral("a below(n) that throws words away"));
        if (v->kind == QStringLiteral("draw") && f("wanted").toLongLong() >= splitIds(f("pool")).size())
            cases.insert(QStringLiteral("a draw with no more candidates than seats"));
        // A missing skip reads as 0. For example, skip=510 with three words reaches 4080 + 24 =
        // 4104 bytes, past 4096.
        if (v->kind == QStringLiteral("stream")
            && f("skip").toLongLong() * 8 + 8 * f("next64").split(u',').size() > 4096)
            cases.insert(QStringLiteral("the stream past its first 4096 bytes"));
        // A record with an empty or missing Format counts as the first format; any other Format
        // counts as the current one.
        if (v->kind == QStringLiteral("record"))
            cases.insert(f("Format").isEmpty() ? QStringLiteral("a record of the first format")
                                               : QStringLiteral("a record of the current format"));
    }
    for (const QString& kind : kKinds)
        QVERIFY2(kinds.contains(kind), qPrintable(kFileName + QStringLiteral(" holds no “%1” vector").arg(kind)));
    for (const QString& wanted :
         {QStringLiteral("a below(n) that throws words away"),
          QStringLiteral("a draw with no more candidates than seats"),
          QStringLiteral("the stream past its first 4096 bytes"), QStringLiteral("a record of the first format"),
          QStringLiteral("a record of the current format")})
        QVERIFY2(cases.contains(wanted), qPrintable(kFileName + QStringLiteral(" holds no vector of ") + wanted));
}

// Runs without a GUI application; nothing here needs widgets.
QTEST_GUILESS_MAIN(TestDrawVectors)
#include "test_draw_vectors.moc"
