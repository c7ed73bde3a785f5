#pragma once
// The fifteen tables of ProSys.mdb: names, fields in their binding order,
// identifier widths and read order. Every column is TEXT.

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace data {

// A field name the table does not have: a fault of the program, never of
// the data, so it is thrown in every build instead of reading as empty text.
class UnknownField : public std::logic_error {
public:
    UnknownField(const QString& table, const QString& field);
};

// How a field keeps the text written to it (see keptText in ValueHelpers.h).
enum class TextKind {
    Line, // one line: a name, a code, a phone number, a date
    Lines, // several lines: remarks, resumes, lists typed one per line
    Exact, // written as made: the sealed draw records, whose hash covers every character
};

struct FieldDef {
    QString name;
    // Every write is fitted to it. Every field the program writes typed or
    // imported text to has one; 0 only for the draw records' fields, made
    // by the program and sealed as made.
    int byteLimit = 0;
    // A comma-joined list of six-digit Ids that the cache also keeps as their
    // values (see CachedTable::idValues).
    bool idList = false;
    // Kept from the program's accounts on a server (the file's password
    // hashes): read there as a blank, see selectSql.
    bool secret = false;
    TextKind text = TextKind::Line;
};

struct TableDef {
    QString name;
    std::vector<FieldDef> fields;
    QStringList keyFields; // primary key; empty for link_pro_appraise
    QStringList orderFields; // read order, numeric
    int idWidth = 0; // 4 or 6 for numbered tables, 0 otherwise
    bool lookup = false;

    int fieldIndex(const QString& field) const; // -1 when unknown
    // The field's position; throws UnknownField for a name the table lacks.
    int column(const QString& field) const;
    int byteLimitOf(const QString& field) const; // 0 when unlimited or unknown
    QStringList fieldNames() const;
    QString createSql() const;
    // The whole table in read order; `blankSecrets` reads secret fields as a
    // blank (an account's connection to the server may not read them).
    QString selectSql(Dialect dialect = Dialect::File, bool blankSecrets = false) const;
};

namespace tables {
extern const TableDef loginPwd;
extern const TableDef orgDepartment;
extern const TableDef orgUser;
extern const TableDef expertType;
extern const TableDef expertMsg;
extern const TableDef projectMsg;
extern const TableDef linkProAppraise;
extern const TableDef linkExpertSeldel;
extern const TableDef resourceType;
extern const TableDef resourceIndustry;
extern const TableDef resourceZhicheng;
extern const TableDef resourceDegree;
extern const TableDef resourceAssess;
extern const TableDef resourceArea;
extern const TableDef resourceProvince;

// All fifteen, working tables first, lookups in their load order.
const std::vector<const TableDef*>& all();
const TableDef* byName(const QString& name);

// The one row holding the file's version (see Migrations.h). It is not one of
// all(): no cache, no loader, and a file without it is still of this system.
extern const TableDef schemaVersion;

// Tables a later version added. Like the fifteen they are cached and loaded,
// but a file of an older version lacks them until its migration runs, so the
// check of a chosen file does not ask for them.
extern const TableDef drawRecord; // the sealed record of every draw (version 3, the witness's fields 4)
extern const TableDef projectBidder; // the bidding companies typed on a project (version 3)
const std::vector<const TableDef*>& added();

// The failed logins of the file (version 5): per user name as typed, the
// failures in a row and until when (UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ") the
// next try must wait (see LoginTries.h). It guards this file, it is no part
// of the register: not one of all() or added(), no cache, and a copy of the
// register into another database does not carry it (a backup, a copy of
// the whole file, does). The server keeps its logins itself.
extern const TableDef loginTry;
} // namespace tables

// What the file answers a change or deletion of a sealed draw record with
// (the engine reports it as DbError RecordsAppendOnly).
inline const QString kAppendOnlyRefusal = QStringLiteral("draw_record is append-only");
// The file's triggers that refuse UPDATE and DELETE of draw_record (version
// 5), created when missing; nothing on the server, or on a file without the
// table. They guard against faults of the program only: whoever holds the
// file and its key can drop them, and the anchors prove the records.
void guardRecords(Database& db);
// Drops them, inside a transaction that puts them back (a replacement of the
// whole register).
void unguardRecords(Database& db);
// What a file of the newest version holds beyond the register's tables: the
// failed logins' table and the records' triggers (nothing on the server).
void createFileGuards(Database& db);

} // namespace data
