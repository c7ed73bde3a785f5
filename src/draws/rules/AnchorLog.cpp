/*
 * Keeps the anchor log, a plain text record of the draw chain's heads. chainHead takes the head
 * from the last cached record, and appendAnchor and appendAnchorNote each write one flushed line
 * to the file that anchorLogPath picks. readAnchors parses such a file back, and checkAnchors
 * compares every anchor with the hashes the records hold now. The writer and the reader share only
 * the line format: six digits, whitespace and 64 hex digits, or a comment line that begins with
 * '#', which the reader skips.
 */
#include "draws/rules/AnchorLog.h"

#include "data/DataStore.h"
#include "data/ServerUrl.h"
#include "draws/rules/DrawRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace rules::draws {

std::optional<ChainHead> chainHead(const data::CachedTable& records) {
    if (records.count() == 0)
        return std::nullopt;
    // The last cached row is taken as the head, so the table must hold the newest record last.
    const qsizetype last = records.count() - 1;
    return ChainHead{records.value(last, QStringLiteral("Id")).trimmed(),
                     records.value(last, QStringLiteral("Hash")).trimmed()};
}

QString anchorLogPath(const data::DataStore& store) {
    // The environment variable takes precedence over both defaults, for a server store too; a
    // value of blanks only is ignored.
    const QString set = qEnvironmentVariable("QUORVA_ANCHOR_LOG");
    if (!set.trimmed().isEmpty())
        return set;
    if (!store.onServer())
        return store.paths().database() + QStringLiteral(".anchors");
    // One log per server and database, named by the server's label (never
    // its password) with everything but letters and digits folded.
    QString label = data::serverLabel(store.serverUrl());
    // Runs of other characters become one '_'. Example: "数据库服务器 dbhost:5433（ann@reg）" becomes
    // "_dbhost_5433_ann_reg_".
    label.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("anchors-%1.txt").arg(label));
}

namespace {
// Appends `text` and a line break to the log at `path`, creating it (and its
// folder) when needed, and flushes it to disk; the warning when it could not.
QString appendLine(const QString& path, const QString& text) {
    const QString shown = QDir::toNativeSeparators(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return QStringLiteral("抽取记录的锚点未能写入“%1”：%2").arg(shown, file.errorString());
    const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
    bool written = file.write(line) == line.size() && file.flush();
#ifdef Q_OS_UNIX
    // On Unix the line is also synced to the disk before success is reported; elsewhere it goes
    // only as far as QFile::flush takes it.
    written = written && ::fsync(file.handle()) == 0;
#endif
    if (!written)
        return QStringLiteral("抽取记录的锚点未能写入“%1”：%2").arg(shown, file.errorString());
    // An empty text means the line was written.
    return {};
}

QString stamp(const QDateTime& when) { return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
} // namespace

QString appendAnchor(const QString& path, const ChainHead& head, const QDateTime& when) {
    return appendLine(path, QStringLiteral("%1 %2 %3").arg(head.id, head.hash, stamp(when)));
}

QString appendAnchorNote(const QString& path, const QString& note, const QDateTime& when) {
    QString oneLine = note;
    for (QChar& c : oneLine)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
            || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    // simplified() then collapses the spaces and trims, so no note can start a line that
    // readAnchors would take for an anchor.
    return appendLine(path, QStringLiteral("# %1 %2").arg(stamp(when), oneLine.simplified()));
}

AnchorList readAnchors(const QString& text) {
    // Whatever follows the hash must begin with whitespace, so a 65th hex digit makes the line
    // fail to match.
    static const QRegularExpression anchor(QStringLiteral("^([0-9]{6})\\s+([0-9a-fA-F]{64})(\\s.*)?$"));
    AnchorList out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also drops the '\r' that a log written on Windows leaves at each line end.
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch m = anchor.match(line);
        if (!m.hasMatch()) {
            out.problems << QStringLiteral("第 %1 行不是锚点（应为“记录编号 散列值”）：%2").arg(i + 1).arg(line.left(80));
            continue;
        }
        // The hash is lower-cased before it is compared, so a hash typed from paper in capitals
        // still matches. The line number counts from 1 and includes skipped lines.
        out.anchors.push_back({m.captured(1), m.captured(2).toLower(), int(i + 1)});
    }
    return out;
}

QStringList checkAnchors(const data::CachedTable& records, const std::vector<Anchor>& anchors) {
    QHash<QString, QString> hashes;
    qint64 last = 0;
    for (qsizetype r = 0; r < records.count(); ++r) {
        const QString id = records.value(r, QStringLiteral("Id")).trimmed();
        // If two rows share an Id, the later row's hash wins. last is the highest numeric Id, and
        // stays 0 when there are no records.
        hashes.insert(id, records.value(r, QStringLiteral("Hash")).trimmed());
        last = qMax(last, id.toLongLong());
    }
    QStringList problems;
    for (const Anchor& a : anchors) {
        const auto found = hashes.constFind(a.id);
        // A missing anchor is explained in one of three ways: the chain is empty; its Id lies past
        // the highest Id, for example anchor 000052 when the chain ends at 000040, so the tail was
        // deleted; or that single record was deleted.
        if (found == hashes.constEnd())
            problems << (last == 0 ? QStringLiteral("锚点 %1 不在抽取记录中：记录链中已没有任何记录，它们被删除了").arg(a.id)
                         : a.id.toLongLong() > last
                             ? QStringLiteral("锚点 %1 不在抽取记录中：记录链在 %2 处结束，其后的记录被删除了")
                                   .arg(a.id, QString::number(last).rightJustified(6, QLatin1Char('0')))
                             : QStringLiteral("锚点 %1 不在抽取记录中：该记录被删除了").arg(a.id));
        else if (*found != a.hash)
            problems << QStringLiteral("锚点 %1 的散列值 %2 与抽取记录中的 %3 不符：记录被修改或重新封存过")
                            .arg(a.id, a.hash.left(16) + QStringLiteral("…"), found->left(16) + QStringLiteral("…"));
    }
    // An empty list means every anchor was found with its hash, and it is also what an empty
    // anchor list gives.
    return problems;
}

} // namespace rules::draws
