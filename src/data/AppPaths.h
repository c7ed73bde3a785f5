#pragma once
// The application folder: where ProSys.mdb, the templates and the exported
// workbooks live. Taken from one place so tests run in a temporary folder.

#include <QString>

namespace data {

class AppPaths {
public:
    AppPaths() = default;
    explicit AppPaths(QString folder);
    static AppPaths ofExecutable(); // the folder of the running program
    // The folder of `databaseFile`, with that file (of any name) as its
    // database: the command-line tools work on the file they are given.
    static AppPaths ofDatabase(const QString& databaseFile);

    const QString& folder() const { return m_folder; }
    QString file(const QString& name) const; // folder + "/" + name
    QString database() const { return file(m_database); }

    static QString databaseName() { return QStringLiteral("ProSys.mdb"); }
    static QString projectTemplateName() { return QStringLiteral("ProExpert_Plate.xlsx"); }
    static QString importTemplateName() { return QStringLiteral("ExpertMsg_Plate.xlsx"); }

private:
    QString m_folder;
    QString m_database = databaseName();
};

// The database key: the setting QUORVA_DB_KEY, by default the six digits the
// database has always been opened with.
QString databaseKey();

} // namespace data
